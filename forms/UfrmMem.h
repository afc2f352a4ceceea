// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog: the phone book. A thin view over the core's
// MemoryPresenter, which lists, orders, selects, adds, edits, deletes and
// picks; the dialog shows the list, its item editor and its boxes, and closes
// with OK on a pick, whose number its owner then reads from pickedNumber().
#include <QDialog>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/MemoryFileLocation.h"
#include "presenters/MemoryPresenter.h"
#include "presenters/MemoryView.h"

namespace Ui {
class TfrmMem;
}
class QShowEvent;
class TfrmEdit;

class TfrmMem : public QDialog, private presenters::MemoryView {
    Q_OBJECT

public:
    explicit TfrmMem(QWidget* parent = nullptr);
    ~TfrmMem() override;

    // The number of the entry picked in the last show that closed with OK
    // (the stored bytes; empty for an entry without a number).
    const std::string& pickedNumber() const { return presenter_.pickedNumber(); }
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
    // MemoryView: only the presenter calls these.
    void showNames(const std::vector<std::string>& names) override;
    void selectRow(std::size_t row) override;
    std::optional<std::size_t> selectedRow() const override;
    std::string collationLocale() const override;
    std::optional<presenters::EditedEntry> editEntry(const std::string& name, const std::string& number) override;
    bool confirm(const std::string& question) override;
    void tell(const std::string& notice) override;
    void closeWithPick() override;

    std::unique_ptr<Ui::TfrmMem> ui;
    // The item editor, made after this dialog and reused for every Add and Edit.
    TfrmEdit* frmEdit = nullptr;
    presenters::MemoryPresenter presenter_;
};
