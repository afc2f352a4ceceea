// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hints as balloons: one tooltip control of the balloon kind for a window,
// to which each control with a hint is added.
#include <windows.h>

#include <string>

namespace win32 {

class BalloonHints {
public:
    explicit BalloonHints(HWND owner);
    // Shows text in a balloon while the pointer rests on control.
    void add(HWND control, const std::wstring& text);
    HWND handle() const { return tip_; }

private:
    HWND owner_;
    HWND tip_;
};

}  // namespace win32
