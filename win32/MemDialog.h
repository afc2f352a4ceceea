// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog on Windows: the phone book. A thin view over the core's
// MemoryPresenter, which lists, orders, selects, adds, edits, deletes and
// picks; the dialog shows the list, the item editor and the boxes, and gives
// back the number of a picked entry.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/MemoryFileLocation.h"
#include "presenters/MemoryPresenter.h"
#include "presenters/MemoryView.h"
#include "win32/EditDialog.h"
#include "win32/WindowClass.h"

namespace win32 {

class TfrmMem : private presenters::MemoryView {
public:
    TfrmMem(HINSTANCE instance, HWND owner, phonebook::MemoryFileLocation location);
    ~TfrmMem() override;

    // Shows the dialog modally: the picked entry's number, none on Cancel.
    std::optional<std::string> pick();

    void ReloadList();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void ListBoxDblClick();

    HWND handle() const { return hwnd_; }

private:
    template <class T>
    friend LRESULT CALLBACK ForwardToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool preview(MSG& msg);

    // MemoryView: only the presenter calls these.
    void showNames(const std::vector<std::string>& names) override;
    void selectRow(std::size_t row) override;
    std::optional<std::size_t> selectedRow() const override;
    std::string collationLocale() const override;
    std::optional<presenters::EditedEntry> editEntry(const std::string& name, const std::string& number) override;
    bool confirm(const std::string& question) override;
    void tell(const std::string& notice) override;
    void closeWithPick() override;

    HWND owner_;
    HWND hwnd_ = nullptr;
    HWND ListBox = nullptr;
    HWND SpeedButton1 = nullptr, SpeedButton2 = nullptr, SpeedButton3 = nullptr;
    // Owned by this dialog, which is its owner window too.
    std::unique_ptr<TfrmEdit> frmEdit;
    presenters::MemoryPresenter presenter_;
    int result_ = 0;
};

}  // namespace win32
