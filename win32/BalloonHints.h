// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hints as balloons, drawn as the Qt windows draw them: a rounded box in the
// tooltip colour with a black border and a stippled shadow, below and to the
// right of the pointer. The window is shaped to what it paints, so the shadow
// shows whatever lies underneath through every other pixel.
#include <windows.h>

#include <map>
#include <string>

namespace win32 {

class BalloonHints {
public:
    explicit BalloonHints(HWND owner);
    ~BalloonHints();
    BalloonHints(const BalloonHints&) = delete;
    BalloonHints& operator=(const BalloonHints&) = delete;

    // Shows text in a balloon while the pointer rests on control.
    void add(HWND control, const std::wstring& text);
    // The text shown for control; empty where it has none.
    std::wstring textOf(HWND control) const;
    HWND handle() const { return balloon_; }

private:
    static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK BalloonProc(HWND, UINT, WPARAM, LPARAM);
    void show(HWND control);
    void hide();
    void paint();

    HWND owner_;
    HWND balloon_ = nullptr;
    std::map<HWND, std::wstring> texts_;
    std::wstring shownText_;
    RECT body_{};
    HRGN bodyShape_ = nullptr;
    // The control the pointer is tracked over, and the one whose balloon
    // showed: it shows again only after the pointer has left it.
    HWND tracked_ = nullptr;
    HWND shownFor_ = nullptr;
};

}  // namespace win32
