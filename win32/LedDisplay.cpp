// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/LedDisplay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "glyphs/SegmentGlyphs.h"
#include "win32/Text.h"
#include "win32/WindowClass.h"

namespace win32 {

namespace {

// Shows a caption as segment characters in a row of equal cells. Each window owns one LedState,
// made in WM_NCCREATE, freed in WM_NCDESTROY and reached through the window's user data.
// SetLedCaption changes it and marks the window for repainting; Paint later reads it and turns the
// characters into filled polygons.
constexpr int kColumns = 22;
constexpr COLORREF kBack = RGB(255, 255, 128);
constexpr COLORREF kLit = RGB(0, 0, 0);

struct LedState {
    std::string caption;
};

LedState* StateOf(HWND hwnd)
{
    return reinterpret_cast<LedState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Fills a segment's outline, rounded to whole pixels.
void FillOutline(HDC dc, const glyphs::Outline& outline)
{
    std::vector<POINT> points;
    points.reserve(outline.size());
    for (const glyphs::Point& p : outline)
        points.push_back({LONG(std::lround(p.x)), LONG(std::lround(p.y))});
    // Fewer than three points enclose no area.
    if (points.size() >= 3)
        Polygon(dc, points.data(), int(points.size()));
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH back = CreateSolidBrush(kBack);
    FillRect(dc, &client, back);
    DeleteObject(back);
    // Without the null pen Polygon would also draw a border round the segment.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SetDCBrushColor(dc, kLit);
    const LedState* state = StateOf(hwnd);
    // Kept fractional so that rounding errors do not add up along the row: at 231 pixels a cell is
    // 10.5 wide and the fourth starts at 31.5.
    const double cellW = double(client.right) / kColumns;
    const double cellH = double(client.bottom);
    // Characters past the last cell stay in the caption only.
    const std::size_t shown = state ? std::min<std::size_t>(state->caption.size(), kColumns) : 0;
    for (std::size_t i = 0; i < shown; ++i) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        const unsigned lit = glyphs::GlyphFor(static_cast<unsigned char>(state->caption[i]));
        if (lit == 0)
            continue;
        const auto outlines = glyphs::SegmentOutlines({double(i) * cellW, 0, cellW, cellH}, 1, 1.0);
        // Bit s of the glyph lights outline s.
        for (int s = 0; s < glyphs::kSegmentCount; ++s)
            if (lit & (1u << s))
                FillOutline(dc, outlines[std::size_t(s)]);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK LedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // DefWindowProcW must still see this message, as returning 0 here would cancel the creation.
    // The caption starts empty, whatever title the window is created with.
    case WM_NCCREATE: SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LedState)); break;
    case WM_NCDESTROY: delete StateOf(hwnd); break;
    // Paint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterLedDisplay(HINSTANCE instance)
{
    // The control paints its whole face itself.
    RegisterWindowClass(instance, {L"TLEDLabel", LedProc, 0, nullptr, false});
}

void SetLedCaption(HWND led, const std::string& caption)
{
    // An unchanged caption costs no repaint.
    if (LedState* state = StateOf(led); state && state->caption != caption) {
        state->caption = caption;
        // Also its window text, which screen readers and the window tests read.
        SetWindowTextW(led, Widen(caption).c_str());
        InvalidateRect(led, nullptr, FALSE);
    }
}

}  // namespace win32
