// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WindowClass.h"

namespace win32 {

// Registers window classes and creates dialog frames sized from their client area; a dialog's
// class must be registered before it is created.
void RegisterWindowClass(HINSTANCE instance, const WindowClass& windowClass)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowClass.procedure;
    wc.hInstance = instance;
    wc.style = windowClass.style;
    wc.hIcon = windowClass.icon;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    if (windowClass.faceBackground)
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = windowClass.name;
    RegisterClassW(&wc);
}

HWND CreateFixedDialog(HINSTANCE instance, HWND owner, const wchar_t* className, const std::wstring& title, POINT place,
                       SIZE size, void* object)
{
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, size.cx, size.cy};
    // Left and top go negative here, so the outer size is a difference: edges -3 and 303 make 306
    // for a 300 client.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    // ForwardToObject casts object back from void* at WM_NCCREATE, so it must point to exactly
    // that procedure's T.
    return CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, className, title.c_str(), style, place.x, place.y,
                           frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, object);
}

}  // namespace win32
