// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog: the phone book. It lists the names of the memory file,
// adds and edits entries through its own item editor, and closes with OK on a
// pick, whose number its owner then reads from pickedNumber().
#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "phonebook/PhoneBook.h"

namespace Ui {
class TfrmMem;
}
class QListWidgetItem;
class QShowEvent;
class TfrmEdit;

class TfrmMem : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMem(QWidget* parent = nullptr);
    ~TfrmMem() override;

    // The number of the entry picked in the last show that closed with OK
    // (the stored bytes; empty for an entry without a number).
    const std::string& pickedNumber() const { return picked_; }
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
    // What the phone book has to tell the user after a store, in a box of its own.
    void tellNotice(const std::optional<platform::UserMessage>& notice);
    // The current item while it is shown selected; none otherwise.
    QListWidgetItem* visibleSelection() const;
    // The selected item's name; fails as the old list did without one.
    phonebook::StoredText selectedName() const;
    // Keeps the selected entry's number as the pick and closes with OK.
    void pickSelected();

    std::unique_ptr<Ui::TfrmMem> ui;
    // The item editor, made after this dialog and reused for every Add and Edit.
    TfrmEdit* frmEdit = nullptr;
    std::optional<phonebook::PhoneBook> book_;
    std::string picked_;
};
