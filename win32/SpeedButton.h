// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speed buttons never hold the keyboard focus: a click gives it back to the
// window's one focus holder, as the old flat buttons never took it.
#include <windows.h>

namespace win32 {

void MakeSpeedButton(HWND button, HWND focusHolder);

}  // namespace win32
