// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One control of a window as its Qt definition (forms/*.ui) gives it; the
// headers generated from those definitions at build time (cmake/FormLayout.cmake)
// hold one of these per control, so both faces place and name their controls
// from the same source.

namespace win32 {

struct FormControl {
    const char* name;
    // In the window's client area; the window's own entry: its place on the
    // screen and the size of its client area.
    int x, y, width, height;
    const char* text;     // caption, or the window's title; English, translated when shown
    bool textTranslated;  // false for a caption shown as it stands (the keypad's keys)
    const char* hint;
    const char* accessibleName;
};

}  // namespace win32
