// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/SpeedButton.h"

#include <commctrl.h>

namespace win32 {

namespace {

// Subclasses a button so that any keyboard focus it gets goes straight to the holder window, whose
// handle travels as the subclass's reference data.
LRESULT CALLBACK SpeedButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR holder)
{
    if (msg == WM_SETFOCUS) {
        SetFocus(reinterpret_cast<HWND>(holder));
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void MakeSpeedButton(HWND button, HWND focusHolder)
{
    SetWindowSubclass(button, SpeedButtonProc, 1, reinterpret_cast<DWORD_PTR>(focusHolder));
}

}  // namespace win32
