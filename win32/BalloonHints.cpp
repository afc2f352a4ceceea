// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/BalloonHints.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "win32/ModalLoop.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"TBalloonHint";
constexpr int kTextMargin = 4;         // between the border and the text
constexpr int kPointerClearance = 20;  // the balloon starts below the pointer's picture
constexpr int kPointerOffsetX = 4;
constexpr int kShadowDepth = 8;
constexpr int kMaxTextWidth = 256;
constexpr UINT_PTR kHideTimer = 1;
// The system's tooltip colour as Windows has always defined it. Read from the
// system instead, a theme that reports white (Wine's does) would show the
// plain white box these balloons are not.
constexpr COLORREF kTooltipBack = RGB(255, 255, 225);

int CornerRadius(const RECT& body)
{
    // The body starts at 0,0, so right and bottom are its width and height. A shorter side of 18
    // gives 6; anything from 24 up gives 8.
    return std::clamp(int(std::min(body.right, body.bottom)) / 3, 3, 8);
}

// The body, and every other pixel of the body moved by the shadow depth.
HRGN ShapeOf(HRGN body, int width, int height)
{
    // Odd rows start one pixel further right, which makes the chequered pattern: row 8 begins at x
    // = 8, row 9 at x = 9. Pixels under the body are left out, as the body is added whole at the
    // end.
    std::vector<RECT> dots;
    for (int y = kShadowDepth; y < height; ++y)
        for (int x = kShadowDepth + (y % 2); x < width; x += 2)
            if (PtInRegion(body, x - kShadowDepth, y - kShadowDepth) && !PtInRegion(body, x, y))
                dots.push_back(RECT{x, y, x + 1, y + 1});
    // One region is built from a list of one-pixel rectangles: the header, then the rectangles
    // straight behind it, in rows from top to bottom and left to right.
    std::vector<char> data(sizeof(RGNDATAHEADER) + dots.size() * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(dots.size()), 0, RECT{0, 0, width, height}};
    std::copy(dots.begin(), dots.end(), reinterpret_cast<RECT*>(region->Buffer));
    HRGN shape = ExtCreateRegion(nullptr, DWORD(data.size()), region);
    CombineRgn(shape, shape, body, RGN_OR);
    return shape;
}

}  // namespace

BalloonHints::BalloonHints(HWND owner) : owner_(owner)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = BalloonProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    // For a second object the class is already registered and this call fails; the result is not
    // needed, as the window can be created either way.
    RegisterClassW(&wc);
    // One hidden window of no size serves every hint; show() gives it shape, size and place. As an
    // owned window it is destroyed along with its owner.
    balloon_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, kClassName,
                               nullptr, WS_POPUP, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
    // Messages sent during creation come before this, so BalloonProc has to cope with a null self.
    SetWindowLongPtrW(balloon_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

BalloonHints::~BalloonHints()
{
    // ControlProc holds a raw pointer to this object, so it must come off every control still
    // alive. Controls destroyed earlier have removed themselves from the map.
    for (const auto& [control, text] : texts_)
        if (IsWindow(control))
            RemoveWindowSubclass(control, ControlProc, reinterpret_cast<UINT_PTR>(this));
    // The owner may have taken the balloon with it already.
    if (IsWindow(balloon_))
        DestroyWindow(balloon_);
    if (bodyShape_)
        DeleteObject(bodyShape_);
}

std::wstring BalloonHints::textOf(HWND control) const
{
    const auto found = texts_.find(control);
    return found != texts_.end() ? found->second : std::wstring();
}

void BalloonHints::add(HWND control, const std::wstring& text)
{
    texts_[control] = text;
    // Adding a control again replaces its text and does not subclass it twice, since procedure and
    // id are the same. A balloon already showing keeps its own copy of the old text.
    SetWindowSubclass(control, ControlProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK BalloonHints::ControlProc(HWND control, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<BalloonHints*>(data);
    switch (msg) {
    case WM_MOUSEMOVE:
        // Hover and leave must be requested from Windows, and each request serves once. tracked_
        // limits this to one request per visit to the control.
        if (self->tracked_ != control) {
            TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, control, HOVER_DEFAULT};
            TrackMouseEvent(&track);
            self->tracked_ = control;
        }
        break;
    case WM_MOUSEHOVER:
        // Never while a button is held: the click is the user's business.
        if (self->shownFor_ != control && (wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
            self->show(control);
        break;
    case WM_MOUSELEAVE:
        self->tracked_ = nullptr;
        if (self->shownFor_ == control) {
            self->hide();
            // hide() leaves shownFor_ alone, so a hint closed by a click or by the timer does not
            // come back until the pointer has left the control.
            self->shownFor_ = nullptr;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    // The control still gets the message, through DefSubclassProc below.
    case WM_MOUSEWHEEL: self->hide(); break;
    // The last message a window receives: the subclass and the map entry go now, so the destructor
    // does not meet a dead handle.
    case WM_NCDESTROY:
        if (self->shownFor_ == control)
            self->hide();
        RemoveWindowSubclass(control, ControlProc, reinterpret_cast<UINT_PTR>(self));
        self->texts_.erase(control);
        break;
    default: break;
    }
    return DefSubclassProc(control, msg, wp, lp);
}

LRESULT CALLBACK BalloonHints::BalloonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<BalloonHints*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    // The pointer belongs to the control underneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // paint() covers the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (self) {
            self->paint();
            return 0;
        }
        break;
    case WM_TIMER:
        if (self && wp == kHideTimer) {
            self->hide();
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void BalloonHints::show(HWND control)
{
    hide();
    const auto found = texts_.find(control);
    if (found == texts_.end() || found->second.empty())
        return;
    // A copy, so paint() does not depend on the map entry, which may change or go while the
    // balloon is up.
    shownText_ = found->second;
    shownFor_ = control;

    HDC dc = GetDC(balloon_);
    // Measured with the font that paint() uses, or the text would not fit the box. DT_CALCRECT
    // draws nothing and sets the rectangle to the wrapped text's size; DT_NOPREFIX keeps an
    // ampersand as a plain character.
    HGDIOBJ oldFont = SelectObject(dc, DialogFont());
    RECT text{0, 0, kMaxTextWidth, 0};
    DrawTextW(dc, shownText_.c_str(), int(shownText_.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(balloon_, dc);
    // Rounded corners eat into the box; a little extra room keeps the text clear of them.
    body_ = RECT{0, 0, text.right + 2 * kTextMargin + 2, text.bottom + 2 * kTextMargin + 2};
    // The radius comes from a box with plain margins, then the box is widened. Text of 100 by 13
    // gives 110 by 23, radius 7, padX 4 + 2 = 6 and a final width of 114; with the shadow the
    // window is 122 by 31.
    const int padX = kTextMargin + CornerRadius(body_) / 3;
    body_.right = text.right + 2 * padX + 2;
    const int radius = CornerRadius(body_);
    const int width = body_.right + kShadowDepth, height = body_.bottom + kShadowDepth;

    if (bodyShape_)
        DeleteObject(bodyShape_);
    // The last two arguments are the full width and height of the corner ellipse, so twice the
    // radius.
    bodyShape_ = CreateRoundRectRgn(0, 0, body_.right, body_.bottom, 2 * radius, 2 * radius);
    // The window takes over the region passed here, which must not be used or deleted afterwards.
    // bodyShape_ stays with this object, for paint().
    SetWindowRgn(balloon_, ShapeOf(bodyShape_, width, height), FALSE);

    POINT pointer{};
    GetCursorPos(&pointer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT avail = monitor.rcWork;
    POINT at{pointer.x + kPointerOffsetX, pointer.y + kPointerClearance};
    // Kept on screen: above the pointer rather than covering it.
    if (at.y + height > avail.bottom)
        at.y = pointer.y - height;
    // The inner max keeps the bounds in order when the balloon is wider than the work area.
    at.x = std::clamp(at.x, avail.left, std::max(avail.left, avail.right - width));
    at.y = std::max(at.y, avail.top);
    SetWindowPos(balloon_, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(balloon_, nullptr, TRUE);
    // 30 characters give 11200 ms. A window timer repeats, so hide() has to stop it.
    SetTimer(balloon_, kHideTimer, UINT(10000 + 40 * shownText_.size()), nullptr);
}

void BalloonHints::hide()
{
    // Harmless when no timer runs or nothing is shown, so callers need not check first.
    KillTimer(balloon_, kHideTimer);
    if (IsWindowVisible(balloon_))
        ShowWindow(balloon_, SW_HIDE);
}

void BalloonHints::paint()
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(balloon_, &ps);
    RECT all{};
    GetClientRect(balloon_, &all);
    // Only the shadow's own pixels are inside the window's shape, so black
    // here is a half-tone shadow over what lies underneath.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH back = CreateSolidBrush(kTooltipBack);
    // Fill first, then the frame: its one-pixel border lies inside the same region and would be
    // painted over.
    FillRgn(dc, bodyShape_, back);
    DeleteObject(back);
    FrameRgn(dc, bodyShape_, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    const int padX = kTextMargin + CornerRadius(body_) / 3;
    RECT text{padX + 1, kTextMargin + 1, body_.right - padX - 1, body_.bottom - kTextMargin - 1};
    HGDIOBJ oldFont = SelectObject(dc, DialogFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The same break and prefix flags as in show(), so the lines wrap as they were measured.
    DrawTextW(dc, shownText_.c_str(), int(shownText_.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    EndPaint(balloon_, &ps);
}

}  // namespace win32
