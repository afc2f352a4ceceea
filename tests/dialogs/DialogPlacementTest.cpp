// SPDX-License-Identifier: GPL-3.0-or-later
// The phone-book dialogs open at their places on the screen that holds the
// main window, on a desktop of two screens side by side (the offscreen
// platform, configured by two-screens.json).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMem.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace {

// Moves a main window between two screens and checks where the Memory dialog and its item editor
// open. For each row the window is placed and shown, then each dialog is run modally with a
// one-step script that notes its position and rejects it, and the notes are compared after exec()
// returns. The same dialog objects serve all rows, so the last row also shows that they come back
// from the right screen.
struct PlacementRow {
    const char* what;
    QPoint mainWindowAt;
    QString screen;
    QPoint memAt;
    QPoint editAt;
};

TEST(DialogPlacement, OnTheScreenOfTheMainWindow)
{
    ASSERT_EQ(QApplication::screens().size(), 2) << "the two-screen desktop is not configured";
    // Positions are in desktop coordinates, and the right screen starts at x = 1024, so 231
    // becomes 1255 there. The third row moves the main window within the left screen and expects
    // unchanged dialog places.
    const PlacementRow rows[] = {
        {"main window on the left screen", QPoint(254, 438), "left", QPoint(231, 108), QPoint(220, 127)},
        {"main window on the right screen", QPoint(1024 + 254, 438), "right", QPoint(1024 + 231, 108),
         QPoint(1024 + 220, 127)},
        {"back on the left", QPoint(100, 100), "left", QPoint(231, 108), QPoint(220, 127)},
    };
    TempDir dir;
    QWidget mainWindow;
    mainWindow.resize(200, 100);
    TfrmMem mem(&mainWindow);
    TfrmEdit& edit = *mem.findChild<TfrmEdit*>();
    mem.setMemoryFile({dir.file("Kalvoro.mem"), {}});
    for (const PlacementRow& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::StartTest();
        mainWindow.move(row.mainWindowAt);
        mainWindow.show();
        QApplication::processEvents();
        ASSERT_EQ(mainWindow.screen()->name(), row.screen);
        QPoint memAt, editAt;
        QString memScreen;
        testsupport::RunScript({
            [&] {
                // Read while the dialog is open, before reject() ends its loop.
                memAt = mem.pos();
                memScreen = mem.screen()->name();
                mem.reject();
            },
        });
        mem.exec();
        testsupport::RunScript({
            [&] {
                editAt = edit.pos();
                edit.reject();
            },
        });
        EXPECT_EQ(edit.exec(), mrCancel);
        EXPECT_EQ(memAt, row.memAt);
        EXPECT_EQ(memScreen, row.screen);
        EXPECT_EQ(editAt, row.editAt);
    }
}

}  // namespace
