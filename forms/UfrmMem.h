// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog: the phone book. It lists the names of the memory file,
// adds and edits entries through the item editor, and hands a picked entry's
// number to the main window's display.
#include <QDialog>

#include <memory>
#include <optional>

#include "dialer/MainWindowPort.h"
#include "phonebook/PhoneBook.h"

namespace Ui {
class TfrmMem;
}
class QListWidgetItem;
class QShowEvent;

class TfrmMem : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMem(QWidget* parent = nullptr);
    ~TfrmMem() override;

    // The window whose display a pick writes.
    void setMainWindow(dialer::MainWindowPort* window);
    // The memory file; phonebook::LocateMemoryFile() unless set.
    void setMemoryFile(phonebook::MemoryFileLocation location);

    void ReloadList();

    // The handlers, each entered through the error box's guard.
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    // A handled key is set to 0.
    void FormKeyDown(int& key);
    void ListBoxDblClick();

    // The close box and Escape give Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const phonebook::PhoneBook& book();
    // The current item while it is shown selected; none otherwise.
    QListWidgetItem* visibleSelection() const;
    // The selected item's name; fails as the old list did without one.
    phonebook::StoredText selectedName() const;
    // Writes the selected entry's number into the display and closes with OK.
    void pickSelected();

    std::unique_ptr<Ui::TfrmMem> ui;
    dialer::MainWindowPort* mainWindow_ = nullptr;
    std::optional<phonebook::PhoneBook> book_;
};
