// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog on Windows: the phone book. It lists the names of the
// memory file, adds, edits and deletes entries through the item editor and
// the phone book, and gives back the number of a picked entry.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "win32/EditDialog.h"
#include "win32/WindowClass.h"

namespace win32 {

class TfrmMem {
public:
    TfrmMem(HINSTANCE instance, HWND owner, phonebook::MemoryFileLocation location);
    ~TfrmMem();

    // Shows the dialog modally: 1 (OK) with pickedNumber() set when an entry
    // was picked, 2 (Cancel) otherwise.
    int showModal();
    const std::string& pickedNumber() const { return picked_; }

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
    // The index into names_ of the item shown selected; none without one.
    std::optional<std::size_t> visibleSelection() const;
    const phonebook::StoredText& selectedName() const;
    void pickSelected();
    // What the phone book has to tell the user after a store, in a box of its own.
    void tellNotice(const std::optional<platform::UserMessage>& notice);
    template <class F>
    void guarded(F&& f);

    HWND owner_;
    HWND hwnd_ = nullptr;
    HWND ListBox = nullptr;
    HWND SpeedButton1 = nullptr, SpeedButton2 = nullptr, SpeedButton3 = nullptr;
    phonebook::PhoneBook book_;
    // Owned by this dialog, which is its owner window too.
    std::unique_ptr<TfrmEdit> frmEdit;
    std::vector<phonebook::StoredText> names_;
    std::string picked_;
    int result_ = 0;
};

}  // namespace win32
