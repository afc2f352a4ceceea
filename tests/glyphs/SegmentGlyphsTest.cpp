// SPDX-License-Identifier: GPL-3.0-or-later
// The LED glyphs as geometry, without any toolkit: which segments light, and
// where the segment outlines lie in a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "glyphs/SegmentGlyphs.h"

namespace {

using glyphs::Cell;
using glyphs::GlyphFor;
using glyphs::kSegmentCount;
using glyphs::Outline;
using glyphs::SegmentOutlines;

const std::string kGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*+";

bool IsDiagonal(int segment)
{
    const unsigned bit = 1u << segment;
    return bit == glyphs::DiagTopLeft || bit == glyphs::DiagTopRight || bit == glyphs::DiagBottomLeft ||
           bit == glyphs::DiagBottomRight;
}

bool IsHorizontal(int segment)
{
    const unsigned bit = 1u << segment;
    return bit == glyphs::Top || bit == glyphs::Bottom || bit == glyphs::MidLeft || bit == glyphs::MidRight;
}

struct Box {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

Box BoxOf(const Outline& outline)
{
    Box b;
    for (const glyphs::Point& p : outline) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

TEST(SegmentGlyphs, EveryCharacterHasItsOwnSegmentsLettersInEitherCase)
{
    std::set<unsigned> seen;
    for (const char ch : kGlyphs) {
        const unsigned lit = GlyphFor(static_cast<unsigned char>(ch));
        EXPECT_NE(lit, 0u) << ch;
        EXPECT_LT(lit, 1u << kSegmentCount) << ch;
        EXPECT_TRUE(seen.insert(lit).second) << ch << " looks like another character";
        if (ch >= 'A' && ch <= 'Z') {
            EXPECT_EQ(GlyphFor(static_cast<char32_t>(ch - 'A' + 'a')), lit) << ch;
        }
    }
    for (const char32_t ch : {U'#', U'?', U' ', U'-', U'\u00e9', U'\u0131', U'\0'})
        EXPECT_EQ(GlyphFor(ch), 0u) << static_cast<unsigned>(ch);
}

struct Layout {
    Cell cell;
    int segmentSize;
    double dpr;
};

// The dialer's cells (9 by 20), a larger and an offset one, thick segments,
// and high-density screens. Thick segments in a small glyph leave a diagonal
// no room: it is then left out rather than drawn as a sliver.
const Layout kLayouts[] = {
    {{0, 0, 9, 20}, 1, 1.0},  {{9, 0, 9, 20}, 1, 2.0},     {{18, 0, 9, 20}, 1, 3.0},
    {{0, 0, 40, 80}, 1, 1.0}, {{27.5, 3, 40, 80}, 2, 1.0}, {{100, 0, 10, 20}, 3, 1.5},
};

TEST(SegmentGlyphs, EveryOutlineLiesInsideItsCell)
{
    for (const Layout& l : kLayouts) {
        const auto outlines = SegmentOutlines(l.cell, l.segmentSize, l.dpr);
        for (int s = 0; s < kSegmentCount; ++s) {
            SCOPED_TRACE("segment " + std::to_string(s) + " in a cell at x " + std::to_string(l.cell.left) +
                         " of width " + std::to_string(l.cell.width) + ", dpr " + std::to_string(l.dpr));
            if (!IsDiagonal(s) || l.segmentSize == 1) {
                EXPECT_GE(outlines[s].size(), 3u) << "no shape";
            }
            for (const glyphs::Point& p : outlines[s]) {
                EXPECT_GE(p.x, l.cell.left);
                EXPECT_LE(p.x, l.cell.left + l.cell.width);
                EXPECT_GE(p.y, l.cell.top);
                EXPECT_LE(p.y, l.cell.top + l.cell.height);
            }
        }
    }
}

// Bars land on whole device pixels, so they are drawn without blended edges.
TEST(SegmentGlyphs, StraightSegmentsLandOnWholeDevicePixels)
{
    for (const Layout& l : kLayouts) {
        const auto outlines = SegmentOutlines(l.cell, l.segmentSize, l.dpr);
        for (int s = 0; s < kSegmentCount; ++s) {
            if (IsDiagonal(s))
                continue;
            // The bar's long sides; a bevelled bar's tips lie between pixels by design.
            const Box b = BoxOf(outlines[s]);
            const bool horizontal = IsHorizontal(s);
            for (const double v : {horizontal ? b.minY : b.minX, horizontal ? b.maxY : b.maxX})
                EXPECT_NEAR(v * l.dpr, std::round(v * l.dpr), 1e-9)
                    << "segment " << s << " at dpr " << l.dpr << " of cell width " << l.cell.width;
        }
    }
}

// Each diagonal runs in its own quarter of the glyph and keeps its slant.
TEST(SegmentGlyphs, DiagonalsRunFromTheirCornerTowardsTheCentre)
{
    for (const Layout& l : kLayouts) {
        const auto outlines = SegmentOutlines(l.cell, l.segmentSize, l.dpr);
        const auto centre = [&](int s) {
            glyphs::Point c;
            for (const glyphs::Point& p : outlines[s])
                c.x += p.x / outlines[s].size(), c.y += p.y / outlines[s].size();
            return c;
        };
        // The glyph's middle: where the two inner verticals meet.
        const double midX = (centre(9).x + centre(12).x) / 2;
        const double midY = (centre(9).y + centre(12).y) / 2;
        const struct {
            int segment;
            int sideX, sideY;
        } diagonals[] = {{8, -1, -1}, {10, 1, -1}, {11, -1, 1}, {13, 1, 1}};
        for (const auto& d : diagonals) {
            SCOPED_TRACE("segment " + std::to_string(d.segment) + ", cell width " + std::to_string(l.cell.width));
            if (outlines[d.segment].empty() && l.segmentSize > 1)
                continue;
            const glyphs::Point c = centre(d.segment);
            EXPECT_GT((c.x - midX) * d.sideX, 0);
            EXPECT_GT((c.y - midY) * d.sideY, 0);
            // Slanted: taller than a flat bar and wider than an upright one.
            const Box b = BoxOf(outlines[d.segment]);
            EXPECT_GT(b.maxX - b.minX, 0);
            EXPECT_GT(b.maxY - b.minY, (b.maxX - b.minX) / 4);
        }
    }
}

}  // namespace
