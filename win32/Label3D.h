// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The relief title as a Windows control: its caption drawn recessed, a light
// copy one pixel down and right under the text in the button shadow colour.
#include <windows.h>

namespace win32 {

// Registers the window class "TLabel3D" once; the caption is the window text
// and the font is the one set with WM_SETFONT.
void RegisterLabel3D(HINSTANCE instance);

}  // namespace win32
