// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings dialog as the user reaches it on the main window: the context
// menu and F2 open it, the devices come in while it is open, a hanging list
// never holds it, and OK stores the choice and hands it on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "forms/ErrorBox.h"
#include "forms/SettingsDialog.h"
#include "forms/UfrmMain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Control;
using testsupport::ModalAnswerer;

// Each entry pairs the name that is stored with the text that is listed: picking "USB CODEC"
// stores "sink_two". The tests count rows and key presses by this order, with the system default
// in row 0 ahead of both.
const std::vector<platform::OutputDevice> kTwoSinks = {{"sink_one", "Built-in Audio"}, {"sink_two", "USB CODEC"}};

QStringList Rows(const QComboBox* box)
{
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << box->itemText(i);
    return rows;
}

// Runs `step` in the event loop until it returns true, at most `limit`.
void Within(std::chrono::milliseconds limit, const std::function<bool()>& step)
{
    // The step runs before the clock is looked at, so a condition that already holds costs no
    // wait. Between tries qWait keeps events flowing, without which a posted result could not
    // arrive. Running out of time is not reported here; the caller's own expectations have to
    // catch it.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!step() && std::chrono::steady_clock::now() < until)
        QTest::qWait(20);
}

// Holds a shown main window whose settings live in a temporary folder. Tests replace `lister` to
// choose what the device listing gives, and read `applied` and `errors` to see what the dialog
// handed on or complained about.
class SettingsCommand : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::StartTest();
        SetErrorBoxHandler([this](const QString& m) { errors << m; });
        window = std::make_unique<TfrmMain>([](const std::string&) {}, [](int) {});
        // The wrapper looks up the `lister` member when it is called, so a test can assign a new
        // one after SetUp and the next listing uses it.
        window->setSettingsServices(
            settings::SettingsFile(dir.file("Kalvoro.ini")), [this] { return lister(); },
            [this](const settings::Settings& s) { applied.push_back(s.sound.outputDevice); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dialog = window->findChild<SettingsDialog*>();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        testsupport::CloseLeftovers();
        // The handler holds `this`, so it is taken away before the fixture is destroyed.
        SetErrorBoxHandler({});
    }

    // Runs `answer` inside the Settings dialog's modal show.
    std::unique_ptr<ModalAnswerer> answerWith(std::function<void(SettingsDialog*)> answer)
    {
        // `answer` is captured by value because this function has returned long before the dialog
        // appears. The caller must keep the returned object alive across the key press that opens
        // the dialog, which is why the tests wrap both in a block. `shows` counts a wrong modal
        // window too, so an unexpected one does not pass unnoticed.
        return std::make_unique<ModalAnswerer>([this, answer](QWidget* modal) {
            ++shows;
            EXPECT_EQ(modal, dialog);
            if (modal == dialog)
                answer(dialog);
        });
    }

    TempDir dir;
    std::function<settings::DeviceList()> lister = [] { return settings::DeviceList(kTwoSinks); };
    std::unique_ptr<TfrmMain> window;
    SettingsDialog* dialog = nullptr;
    std::vector<std::string> applied;
    QStringList errors;
    int shows = 0;
};

TEST_F(SettingsCommand, F2AndTheContextMenuOpenIt)
{
    {
        auto answerer = answerWith([](SettingsDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        // The dialog's modal show runs inside this call, so the count is already final when the
        // block ends.
        QTest::keyClick(window->windowHandle(), Qt::Key_F2);
    }
    EXPECT_EQ(shows, 1);
    // F2 is no dialer key: the display is as it was.
    EXPECT_EQ(window->displayText(), "");

    // Right click: a menu whose one item, reached by the keyboard, opens it.
    bool menuSeen = false;
    // Armed before the menu is asked for, so that it fires while the popup is open even if opening
    // it blocks. With no popup it leaves `menuSeen` false, and the test fails below instead of
    // using a null menu.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        menuSeen = true;
        EXPECT_EQ(menu->actions().size(), 1);
        EXPECT_TRUE(menu->actions().front()->text().startsWith(QStringLiteral("&Settings...")));
        // Down highlights the first item and Return triggers it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    {
        auto answerer = answerWith([](SettingsDialog* d) { d->reject(); });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(60, 60), window->mapToGlobal(QPoint(60, 60)));
        QApplication::sendEvent(window.get(), &event);
        // The dialog may open only after sendEvent has returned, so its show is waited for. The
        // total is 2 because the F2 show above already counted 1.
        Within(2s, [&] { return shows == 2; });
    }
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsCommand, TheDevicesComeInAndTheChoiceIsStoredWithOk)
{
    QStringList rows;
    QString title;
    QString accessible;
    {
        auto answerer = answerWith([&](SettingsDialog* d) {
            auto* box = Control<QComboBox>(d, "cboDevice");
            // The list is filled after the dialog is shown: 3 is the system default plus the two
            // sinks. Pressing keys earlier would move through a shorter list.
            Within(2s, [&] { return box->count() == 3; });
            rows = Rows(box);
            title = d->windowTitle();
            accessible = box->accessibleName();
            // No settings file has been written yet, so the choice starts at the system default.
            EXPECT_EQ(box->currentIndex(), 0);
            EXPECT_TRUE(box->hasFocus());
            // By the keyboard alone: down twice to the second sink, Enter for OK.
            QTest::keyClick(box, Qt::Key_Down);
            // The choice goes from row 0 to 1 to 2, which is "sink_two".
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_F2);
    }
    EXPECT_EQ(title, QStringLiteral("Settings"));
    EXPECT_EQ(accessible, QStringLiteral("Output device"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("System default (follows changes)"), QStringLiteral("Built-in Audio"),
                                 QStringLiteral("USB CODEC")}));
    EXPECT_EQ(applied, std::vector<std::string>{"sink_two"});
    // A new SettingsFile object reads the file again, so this proves what is on disk and not what
    // the window remembers.
    EXPECT_EQ(settings::SettingsFile(dir.file("Kalvoro.ini")).load().settings.sound.outputDevice, "sink_two");

    // Unplugged since: the choice is shown, kept, and Cancel changes nothing.
    lister = [] { return settings::DeviceList(std::vector<platform::OutputDevice>{kTwoSinks[0]}); };
    {
        auto answerer = answerWith([&](SettingsDialog* d) {
            auto* box = Control<QComboBox>(d, "cboDevice");
            // The row count cannot tell here that the listing is done, as the missing device has a
            // row of its own; the emptied status label can.
            Within(2s, [&] { return Control<QLabel>(d, "lblDeviceList")->text().isEmpty(); });
            rows = Rows(box);
            // Row 0 is the default, row 1 the one connected sink, and row 2 the stored device that
            // is gone.
            EXPECT_EQ(box->currentIndex(), 2);
            // Moves the choice to row 1 first, so that Escape has a real change to throw away.
            QTest::keyClick(box, Qt::Key_Up);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_F2);
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("System default (follows changes)"), QStringLiteral("Built-in Audio"),
                                 QStringLiteral("sink_two (not connected)")}));
    // Still the single entry from the first half: cancelling applied nothing.
    EXPECT_EQ(applied, std::vector<std::string>{"sink_two"});
    EXPECT_EQ(settings::SettingsFile(dir.file("Kalvoro.ini")).load().settings.sound.outputDevice, "sink_two");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsCommand, AHangingDeviceListNeverHoldsTheWindowOrTheDialog)
{
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
    };
    // Shared ownership, since a listing still blocked in the lister may outlast this function's
    // locals.
    auto gate = std::make_shared<Gate>();
    lister = [gate] {
        std::unique_lock lock(gate->m);
        // The predicate covers wake-ups without cause and a gate that was opened before the wait
        // began.
        gate->cv.wait(lock, [&] { return gate->open; });
        return settings::DeviceList(kTwoSinks);
    };
    QString listing;
    QString failed;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration shownAfter{};
    {
        auto answerer = answerWith([&](SettingsDialog* d) {
            shownAfter = std::chrono::steady_clock::now() - start;
            auto* label = Control<QLabel>(d, "lblDeviceList");
            listing = label->text();
            // Waits for the first text to give way to the failure text. The lister is still
            // blocked at this point, so the change must come from the dialog giving up by itself,
            // within these 5 seconds.
            Within(5s, [&] { return label->text() != listing; });
            failed = label->text();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_F2);
    }
    EXPECT_LT(shownAfter, 1s);
    EXPECT_EQ(listing, QStringLiteral("Looking for output devices..."));
    EXPECT_EQ(failed, QStringLiteral("The output devices cannot be listed now; the system default still works."));
    {
        // Lets the blocked listing finish. The flag is set under the mutex so that the waiter
        // cannot miss it between testing the flag and going to sleep. The checks above are EXPECT
        // and not ASSERT, so a failed one still gets here and leaves no listing hanging.
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
}

TEST_F(SettingsCommand, AMalformedFileIsToldAndTheDefaultShown)
{
    // Written after SetUp has built the window, so the error can only come from a read made later
    // than that.
    WriteBytes(dir.file("Kalvoro.ini"), "<<<<<<<\n");
    int chosen = -1;
    {
        auto answerer = answerWith([&](SettingsDialog* d) {
            chosen = Control<QComboBox>(d, "cboDevice")->currentIndex();
            d->reject();
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_F2);
    }
    EXPECT_EQ(chosen, 0);
    // ASSERT, because front() on an empty list below would be undefined.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("line 1"))) << errors.front().toStdString();
}

}  // namespace
