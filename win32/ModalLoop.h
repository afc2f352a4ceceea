// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window shown modally as the old dialogs were: its owner disabled, its own
// message loop until it ends with a result. Each key goes first to the
// window's preview, then the dialog manager moves the focus with Tab.
#include <windows.h>

#include <functional>

namespace win32 {

// Shows `window` over `owner` and runs its loop until *result is set (not 0).
// preview sees every key message first; true means handled.
int RunModal(HWND window, HWND owner, const int* result, const std::function<bool(MSG&)>& preview);

// Places a dialog at its offset within the screen that holds the owner window,
// as it stands on the first screen when the owner is there.
void PlaceOnOwnersScreen(HWND dialog, HWND owner, POINT place);

// The error box: the application's title, the stop icon, OK, the message with a full stop.
void ShowErrorBox(HWND owner, const char* utf8Message);

HFONT DialogFont();

}  // namespace win32
