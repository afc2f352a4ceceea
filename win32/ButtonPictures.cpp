// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/ButtonPictures.h"

#include <array>
#include <vector>

namespace win32 {

namespace {

// Turns polygon outlines into icons for buttons. Each outline is drawn twice, once in its colours
// and once as a black mask, and the two bitmaps are joined into one icon. The icons are built
// together on first request and then shared by every button that is given one.
constexpr int kSize = 18;

struct Outline {
    std::vector<POINT> points;
    COLORREF fill;
    COLORREF edge;
};

// The outlines of the pictures' paths, on their 18 x 18 grid.
Outline OutlineOf(ButtonPicture picture)
{
    if (picture == ButtonPicture::Ok)
        return {{{2, 10}, {5, 7}, {8, 10}, {14, 3}, {16, 6}, {8, 15}}, RGB(0x00, 0xA0, 0x00), RGB(0x00, 0x40, 0x00)};
    return {{{3, 6}, {6, 3}, {9, 7}, {13, 3}, {15, 6}, {12, 9}, {15, 13}, {13, 15}, {9, 12}, {6, 15}, {3, 13}, {7, 9}},
            RGB(0xD0, 0x10, 0x10),
            RGB(0x50, 0x00, 0x00)};
}

void Draw(HDC dc, const Outline& outline, COLORREF fill, COLORREF edge)
{
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, outline.points.data(), int(outline.points.size()));
    // The old pen and brush go back first, since GDI objects must not be deleted while selected
    // into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

HICON MakeIcon(ButtonPicture picture)
{
    const Outline outline = OutlineOf(picture);
    // The colour bitmap takes its format from the screen DC; a fresh memory DC is monochrome.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The colour image on black and the mask on white: where the mask is
    // white, the button's own face shows through.
    HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    const RECT all{0, 0, kSize, kSize};
    HGDIOBJ old = SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(dc, outline, outline.fill, outline.edge);
    SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The edge is drawn here too, so the mask covers exactly the pixels the coloured shape does.
    Draw(dc, outline, RGB(0, 0, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // The icon holds its own copies of both bitmaps.
    DeleteObject(colour);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return icon;
}

}  // namespace

HICON PictureIcon(ButtonPicture picture)
{
    static const std::array<HICON, 2> icons{MakeIcon(ButtonPicture::Ok), MakeIcon(ButtonPicture::Cancel)};
    // The indices must follow the order of the initialiser above.
    return icons[picture == ButtonPicture::Ok ? 0 : 1];
}

void SetButtonPicture(HWND button, ButtonPicture picture)
{
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(PictureIcon(picture)));
}

}  // namespace win32
