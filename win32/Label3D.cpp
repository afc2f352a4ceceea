// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/Label3D.h"

#include <string>

#include "win32/WindowClass.h"

namespace win32 {

namespace {

// Draws a one-line caption twice to give it relief, and handles its font, hit testing and
// double-clicks in one window procedure. The font handle from WM_SETFONT is kept in the window's
// user data, where WM_GETFONT and painting read it. The control does not delete that font, so
// whoever made it must keep it alive as long as the window.
LRESULT CALLBACK Label3DProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wp));
        if (LOWORD(lp))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        wchar_t text[128];
        // At most 127 characters are drawn, as the buffer's last place is for the terminating
        // zero.
        const int n = GetWindowTextW(hwnd, text, 128);
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        SetBkMode(dc, TRANSPARENT);
        // The light copy is drawn first, so that the dark text covers it where they overlap.
        RECT light = r;
        OffsetRect(&light, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text, n, &light, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        DrawTextW(dc, text, n, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST: return HTCLIENT;  // so its balloon hint shows
    case WM_LBUTTONDBLCLK:
        // Told to the parent as a static control tells a double-click.
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_DBLCLK),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterLabel3D(HINSTANCE instance)
{
    // Without CS_DBLCLKS Windows would not send WM_LBUTTONDBLCLK.
    RegisterWindowClass(instance, {L"TLabel3D", Label3DProc, CS_DBLCLKS});
}

}  // namespace win32
