// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How this front end makes its windows: one way to register a window class,
// one window procedure that hands each message to the C++ object the window
// belongs to, and one way to make a fixed-size dialog frame.
#include <windows.h>

#include <string>

namespace win32 {

struct WindowClass {
    const wchar_t* name;
    WNDPROC procedure;
    UINT style = 0;
    HICON icon = nullptr;
    // The dialog face colour behind the window; none for a control that paints it all.
    bool faceBackground = true;
};

// Registers the class once for the program; the pointer is an arrow.
void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass);

// The window procedure of a class whose windows are made with their object as
// the creation parameter: the object's hwnd_ is set before its first message,
// and every message goes to its onMessage().
template <class T>
LRESULT CALLBACK ForwardToObject(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->onMessage(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

// A fixed-size dialog frame with a close box, its client area `size`, at
// `place`, owned by `owner`; `object` is the creation parameter.
HWND CreateFixedDialog(HINSTANCE instance, HWND owner, const wchar_t* className, const std::wstring& title, POINT place,
                       SIZE size, void* object);

}  // namespace win32
