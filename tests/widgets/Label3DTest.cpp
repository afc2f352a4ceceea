// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Label3D.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QColor Face(192, 192, 192);
const QColor Text(128, 128, 128);
const QColor Highlight(255, 255, 255);
const QColor Shade(0, 0, 0);

// Paints the label with plain (not smoothed) text so every pixel is one of
// the palette's colours and the relief can be traced pixel by pixel.
QImage renderLabel(QLabel& label)
{
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Face);
    p.setColor(QPalette::WindowText, Text);
    p.setColor(QPalette::Light, Highlight);
    p.setColor(QPalette::Shadow, Shade);
    label.setPalette(p);
    label.setAutoFillBackground(true);
    QFont f = label.font();
    f.setBold(true);
    f.setPointSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    label.setFont(f);
    label.setText(QStringLiteral("Kalvoro"));
    label.resize(118, 24);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    label.render(&image);
    return image;
}

struct ReliefCount {
    int text = 0;
    int highlight = 0;
    int shade = 0;
    int highlightBelowRightOfText = 0;  // highlight pixels whose up-left neighbour is text
    int shadeAboveLeftOfText = 0;       // shadow pixels whose down-right neighbour is text
};

ReliefCount countRelief(const QImage& image)
{
    ReliefCount c;
    auto at = [&](int x, int y) { return image.rect().contains(x, y) ? image.pixelColor(x, y) : QColor(); };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            if (px == Text)
                ++c.text;
            if (px == Highlight) {
                ++c.highlight;
                c.highlightBelowRightOfText += at(x - 1, y - 1) == Text;
            }
            if (px == Shade) {
                ++c.shade;
                c.shadeAboveLeftOfText += at(x + 1, y + 1) == Text;
            }
        }
    }
    return c;
}

TEST(Label3DTest, CaptionIsEngravedWithHighlightBelowRightAndShadowAboveLeft)
{
    Label3D label;
    const ReliefCount c = countRelief(renderLabel(label));
    EXPECT_GT(c.text, 50);
    EXPECT_GT(c.highlight, 10);
    EXPECT_GT(c.shade, 10);
    // Each relief pixel is the caption's own shape moved by one pixel.
    EXPECT_EQ(c.highlightBelowRightOfText, c.highlight);
    EXPECT_EQ(c.shadeAboveLeftOfText, c.shade);
}

TEST(Label3DTest, PlainLabelWithTheSamePaletteHasNoRelief)
{
    // The same measurement on an ordinary label finds no relief, so the check above is not vacuous.
    QLabel label;
    const ReliefCount c = countRelief(renderLabel(label));
    EXPECT_GT(c.text, 50);
    EXPECT_EQ(c.highlight, 0);
    EXPECT_EQ(c.shade, 0);
}

TEST(Label3DTest, CaptionColourDefaultsToTheButtonShadowColour)
{
    Label3D label;
    EXPECT_EQ(label.palette().color(QPalette::WindowText), label.palette().color(QPalette::Dark));
}

TEST(Label3DTest, FollowsAlignment)
{
    Label3D left;
    Label3D right;
    right.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QImage a = renderLabel(left);
    const QImage b = renderLabel(right);
    auto firstTextColumn = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) == Text)
                    return x;
        return -1;
    };
    EXPECT_GE(firstTextColumn(a), 0);
    EXPECT_GT(firstTextColumn(b), firstTextColumn(a));
}

}  // namespace
