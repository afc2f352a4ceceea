// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The LED display's glyphs as plain geometry: which of the fourteen segments
// light for a character, and the outline of each segment in a character cell.
// No window toolkit: each front end fills these outlines with its own painter.
#include <array>
#include <vector>

namespace glyphs {

// The fourteen segments of a star-burst display: the seven outer bars with
// the middle bar split in two, two inner verticals and four inner diagonals
// running from the centre to the corners. A segment's bit is 1 << its number.
enum Segment : unsigned {
    Top = 1u << 0,
    TopRight = 1u << 1,
    BottomRight = 1u << 2,
    Bottom = 1u << 3,
    BottomLeft = 1u << 4,
    TopLeft = 1u << 5,
    MidLeft = 1u << 6,
    MidRight = 1u << 7,
    DiagTopLeft = 1u << 8,
    VertTop = 1u << 9,
    DiagTopRight = 1u << 10,
    DiagBottomLeft = 1u << 11,
    VertBottom = 1u << 12,
    DiagBottomRight = 1u << 13,
};
inline constexpr int kSegmentCount = 14;

// Which segments light for a character (letters in either case); 0 means no
// glyph, an empty cell.
unsigned GlyphFor(char32_t ch);

struct Point {
    double x = 0;
    double y = 0;
};

// A closed outline, its corners in order.
using Outline = std::vector<Point>;

struct Cell {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The outlines of all fourteen segments of one cell, indexed by segment
// number. `segmentSize` thickens the bars; `devicePixelRatio` is the number
// of device pixels per unit, so straight edges land on whole device pixels.
std::array<Outline, kSegmentCount> SegmentOutlines(const Cell& cell, int segmentSize, double devicePixelRatio);

}  // namespace glyphs
