// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The segment display as a Windows control: its caption drawn with GDI from
// the shared glyph table and segment outlines, in a row of character cells.
#include <windows.h>

#include <string>

namespace win32 {

// Registers the window class "TLEDLabel" once.
void RegisterLedDisplay(HINSTANCE instance);

// Sets the caption, which redraws the control and becomes its window text;
// the dialer holds the text, so the program never reads it back.
void SetLedCaption(HWND led, const std::string& caption);

}  // namespace win32
