// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/SegmentGlyphs.h"

#include <algorithm>
#include <cmath>

namespace glyphs {

namespace {

constexpr unsigned kOuter = Top | TopRight | BottomRight | Bottom | BottomLeft | TopLeft;
constexpr unsigned kMid = MidLeft | MidRight;

// Snaps a coordinate to the device pixel grid so straight segment edges stay crisp.
double Snap(double v, double dpr)
{
    return std::round(v * dpr) / dpr;
}

Outline Rectangle(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// The part of a convex outline inside an axis-parallel rectangle (one pass of
// Sutherland-Hodgman per rectangle edge).
Outline ClipToRectangle(Outline outline, double left, double top, double right, double bottom)
{
    const auto clipEdge = [&](auto inside, auto crossing) {
        Outline out;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Point& a = outline[i];
            const Point& b = outline[(i + 1) % outline.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(crossing(a, b));
        }
        outline = std::move(out);
    };
    const auto atX = [](double x) {
        return [x](const Point& a, const Point& b) { return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](const Point& a, const Point& b) { return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    clipEdge([&](const Point& p) { return p.x >= left; }, atX(left));
    clipEdge([&](const Point& p) { return p.x <= right; }, atX(right));
    clipEdge([&](const Point& p) { return p.y >= top; }, atY(top));
    clipEdge([&](const Point& p) { return p.y <= bottom; }, atY(bottom));
    return outline;
}

}  // namespace

unsigned GlyphFor(char32_t ch)
{
    if (ch >= 'a' && ch <= 'z')
        ch = ch - 'a' + 'A';
    switch (ch) {
    case '0': return kOuter | DiagTopRight | DiagBottomLeft;
    case '1': return TopRight | BottomRight | DiagTopRight;
    case '2': return Top | TopRight | kMid | BottomLeft | Bottom;
    case '3': return Top | TopRight | MidRight | BottomRight | Bottom;
    case '4': return TopLeft | kMid | TopRight | BottomRight;
    case '5': return Top | TopLeft | kMid | BottomRight | Bottom;
    case '6': return Top | TopLeft | BottomLeft | Bottom | BottomRight | kMid;
    case '7': return Top | TopRight | BottomRight;
    case '8': return kOuter | kMid;
    case '9': return Top | TopLeft | TopRight | kMid | BottomRight | Bottom;
    case 'A': return Top | TopLeft | TopRight | kMid | BottomLeft | BottomRight;
    case 'B': return Top | TopRight | BottomRight | Bottom | MidRight | VertTop | VertBottom;
    case 'C': return Top | TopLeft | BottomLeft | Bottom;
    case 'D': return Top | TopRight | BottomRight | Bottom | VertTop | VertBottom;
    case 'E': return Top | TopLeft | BottomLeft | Bottom | MidLeft;
    case 'F': return Top | TopLeft | BottomLeft | MidLeft;
    case 'G': return Top | TopLeft | BottomLeft | Bottom | BottomRight | MidRight;
    case 'H': return TopLeft | BottomLeft | TopRight | BottomRight | kMid;
    case 'I': return Top | Bottom | VertTop | VertBottom;
    case 'J': return TopRight | BottomRight | Bottom | BottomLeft;
    case 'K': return TopLeft | BottomLeft | MidLeft | DiagTopRight | DiagBottomRight;
    case 'L': return TopLeft | BottomLeft | Bottom;
    case 'M': return TopLeft | BottomLeft | TopRight | BottomRight | DiagTopLeft | DiagTopRight;
    case 'N': return TopLeft | BottomLeft | TopRight | BottomRight | DiagTopLeft | DiagBottomRight;
    case 'O': return kOuter;
    case 'P': return Top | TopLeft | TopRight | kMid | BottomLeft;
    case 'Q': return kOuter | DiagBottomRight;
    case 'R': return Top | TopLeft | TopRight | kMid | BottomLeft | DiagBottomRight;
    case 'S': return Top | DiagTopLeft | MidRight | BottomRight | Bottom;
    case 'T': return Top | VertTop | VertBottom;
    case 'U': return TopLeft | BottomLeft | Bottom | BottomRight | TopRight;
    case 'V': return TopLeft | BottomLeft | DiagBottomLeft | DiagTopRight;
    case 'W': return TopLeft | BottomLeft | TopRight | BottomRight | DiagBottomLeft | DiagBottomRight;
    case 'X': return DiagTopLeft | DiagTopRight | DiagBottomLeft | DiagBottomRight;
    case 'Y': return DiagTopLeft | DiagTopRight | VertBottom;
    case 'Z': return Top | DiagTopRight | DiagBottomLeft | Bottom;
    case '*': return DiagTopLeft | DiagTopRight | DiagBottomLeft | DiagBottomRight | VertTop | VertBottom | kMid;
    case '+': return VertTop | VertBottom | kMid;
    default: return 0;
    }
}

std::array<Outline, kSegmentCount> SegmentOutlines(const Cell& cell, int segmentSize, double dpr)
{
    const double cellRight = cell.left + cell.width;
    const double cellBottom = cell.top + cell.height;
    // The glyph keeps a margin to the cell edges, so neighbouring characters stay apart.
    const double marginX = std::max(1.0, cell.width * 0.12);
    const double marginY = std::max(1.0, cell.height * 0.08);
    const double left = Snap(cell.left + marginX, dpr);
    const double right = Snap(cellRight - marginX, dpr);
    const double top = Snap(cell.top + marginY, dpr);
    // A glyph keeps a segment display's proportions (twice as tall as wide) and
    // sits at the top of a taller cell, as on the dialer, where the delay label
    // overlaps the display's lower edge.
    const double bottom = Snap(std::min(cellBottom - marginY, top + 2 * (right - left)), dpr);
    const double t = std::max(1.0 / dpr, Snap(std::max(1, segmentSize) * std::min(cell.width, cell.height) / 8.0, dpr));
    const double h = t / 2;
    const double midY = Snap((top + bottom - t) / 2, dpr) + h;
    const double midX = Snap((left + right - t) / 2, dpr) + h;
    // Bevelled ends and gaps between segments only pay off when a segment is
    // several pixels thick; thinner ones are plain bars meeting at the joints,
    // which keeps small glyphs solid instead of dotted.
    const bool bevelled = t * dpr >= 3;
    const double gap = bevelled ? std::max(1.0 / dpr, t / 4) : 0;

    const auto horizontal = [&](double x1, double x2, double y) -> Outline {
        if (!bevelled)
            return Rectangle(x1 - h, y - h, x2 + h, y + h);
        x1 += gap;
        x2 -= gap;
        return {{x1, y}, {x1 + h, y - h}, {x2 - h, y - h}, {x2, y}, {x2 - h, y + h}, {x1 + h, y + h}};
    };
    const auto vertical = [&](double x, double y1, double y2) -> Outline {
        if (!bevelled)
            return Rectangle(x - h, y1 - h, x + h, y2 + h);
        y1 += gap;
        y2 -= gap;
        return {{x, y1}, {x + h, y1 + h}, {x + h, y2 - h}, {x, y2}, {x - h, y2 - h}, {x - h, y1 + h}};
    };
    // A diagonal is a bar of width t from a corner of the glyph to its centre,
    // reaching h past both ends (a square cap), clipped to its quadrant so it
    // meets the neighbouring bars without crossing them.
    const double lx = left + h;
    const double rx = right - h;
    const double ty = top + h;
    const double by = bottom - h;
    const auto diagonal = [&](Point corner, Point quadrantA, Point quadrantB) -> Outline {
        const double dx = midX - corner.x;
        const double dy = midY - corner.y;
        const double length = std::hypot(dx, dy);
        if (length == 0)
            return {};
        // Along the bar and across it, each h long.
        const double ax = dx / length * h, ay = dy / length * h;
        const double nx = -ay, ny = ax;
        const Point start{corner.x - ax, corner.y - ay};
        const Point end{midX + ax, midY + ay};
        const Outline bar{{start.x + nx, start.y + ny},
                          {end.x + nx, end.y + ny},
                          {end.x - nx, end.y - ny},
                          {start.x - nx, start.y - ny}};
        const double qLeft = std::min(quadrantA.x, quadrantB.x) + gap;
        const double qRight = std::max(quadrantA.x, quadrantB.x) - gap;
        const double qTop = std::min(quadrantA.y, quadrantB.y) + gap;
        const double qBottom = std::max(quadrantA.y, quadrantB.y) - gap;
        if (qLeft >= qRight || qTop >= qBottom)
            return {};
        return ClipToRectangle(bar, qLeft, qTop, qRight, qBottom);
    };
    // Thin diagonals may reach into the bars: inside a two-pixel gap between
    // them a clipped bar would lose its slant.
    const double in = bevelled ? h : -h;

    std::array<Outline, kSegmentCount> s;
    s[0] = horizontal(lx, rx, ty);                                           // Top
    s[1] = vertical(rx, ty, midY);                                           // TopRight
    s[2] = vertical(rx, midY, by);                                           // BottomRight
    s[3] = horizontal(lx, rx, by);                                           // Bottom
    s[4] = vertical(lx, midY, by);                                           // BottomLeft
    s[5] = vertical(lx, ty, midY);                                           // TopLeft
    s[6] = horizontal(lx, midX, midY);                                       // MidLeft
    s[7] = horizontal(midX, rx, midY);                                       // MidRight
    s[8] = diagonal({lx, ty}, {lx + in, ty + in}, {midX - in, midY - in});   // DiagTopLeft
    s[9] = vertical(midX, ty, midY);                                         // VertTop
    s[10] = diagonal({rx, ty}, {rx - in, ty + in}, {midX + in, midY - in});  // DiagTopRight
    s[11] = diagonal({lx, by}, {lx + in, by - in}, {midX - in, midY + in});  // DiagBottomLeft
    s[12] = vertical(midX, midY, by);                                        // VertBottom
    s[13] = diagonal({rx, by}, {rx - in, by - in}, {midX + in, midY + in});  // DiagBottomRight
    return s;
}

}  // namespace glyphs
