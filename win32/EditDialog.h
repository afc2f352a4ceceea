// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item editor on Windows: the small modal dialog in which one phone-book
// entry is typed, a name (QRA) and a number. It neither reads nor writes the
// memory file; the Memory dialog fills it, shows it and reads back the fields.
#include <windows.h>

#include <string>

#include "win32/WindowClass.h"

namespace win32 {

class TfrmEdit {
public:
    TfrmEdit(HINSTANCE instance, HWND owner);
    ~TfrmEdit();

    // A number longer than the typing limit is shown and kept whole.
    void fill(const std::string& name, const std::string& number);
    std::string name() const;
    std::string number() const;
    // 1 for OK, 2 for Cancel.
    int showModal();

    HWND handle() const { return hwnd_; }

private:
    template <class T>
    friend LRESULT CALLBACK ForwardToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
    bool preview(MSG& msg);

    HWND owner_;
    HWND hwnd_ = nullptr;
    HWND edtQRA = nullptr;
    HWND edtNumber = nullptr;
    HWND btnOk = nullptr;
    HWND btnCancel = nullptr;
    int result_ = 0;
};

}  // namespace win32
