// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/ModalLoop.h"

#include <string>

#include "win32/Text.h"

namespace win32 {

// Runs a window modally on the calling thread, and holds the placement, error box and font that
// dialogs share. RunModal pumps messages until a handler sets *result, so that int must be 0 on
// entry and outlive the call. At the end the window is hidden, not destroyed, so it can be shown
// again.
int RunModal(HWND window, HWND owner, const int* result, const std::function<bool(MSG&)>& preview)
{
    // EnableWindow tells whether the owner was disabled before: a dialog over a
    // dialog leaves the main window disabled when it ends.
    const bool ownerWasDisabled = owner != nullptr && EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    MSG msg;
    // A window destroyed without a result also ends the loop; the caller then gets 0.
    while (*result == 0 && IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: leave the quit for the main loop.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
        if (key && (msg.hwnd == window || IsChild(window, msg.hwnd)) && preview && preview(msg))
            continue;
        if (IsDialogMessageW(window, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Enabled before the window hides: with the owner still disabled, Windows would activate some
    // other window instead.
    if (owner && !ownerWasDisabled)
        EnableWindow(owner, TRUE);
    ShowWindow(window, SW_HIDE);
    if (owner)
        SetForegroundWindow(owner);
    return *result;
}

void PlaceOnOwnersScreen(HWND dialog, HWND owner, POINT place)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT at{};
    if (owner == nullptr || !GetWindowRect(owner, &at) ||
        !GetMonitorInfoW(MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST), &info))
        return;
    // With place {200, 140}, a monitor starting at (1920, 0) puts the dialog at (2120, 140).
    SetWindowPos(dialog, nullptr, info.rcMonitor.left + place.x, info.rcMonitor.top + place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowErrorBox(HWND owner, const char* utf8Message)
{
    MessageBoxW(owner, Widen(std::string(utf8Message) + ".").c_str(), L"Kalvoro", MB_OK | MB_ICONSTOP);
}

HFONT DialogFont()
{
    static HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    return font;
}

}  // namespace win32
