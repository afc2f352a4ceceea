// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LEDLabel.h"

#include <QAccessible>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "dialer/Keypad.h"

namespace {

// Paints an LEDLabel into an image, with no window shown, and judges it by counting pixels of
// exact colours. The fixture sets up one row of 22 cells; render() yields the picture, cell() cuts
// out one character's place, and count() and countNot() measure it. Unlit segments start in the
// background colour, so whatever differs from the background belongs to a lit segment. Tests that
// need other colours or another grid change them before rendering.
const QColor Back(255, 255, 128);  // the dialer's pale yellow
const QColor Lit(Qt::black);
// Tied to the size and column count in SetUp(); a test that changes either has to work out its own
// cell width.
constexpr int CellWidth = 9;  // 198 px over 22 columns

class LEDLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        led.resize(198, 20);
        led.setColumns(22);
        led.setRows(1);
        led.setSegmentSize(1);
        led.setBackColor(Back);
        led.setUnlitColor(Back);
        led.setLitColor(Lit);
    }

    // At a ratio of 2 the 198 x 20 label fills a 396 x 40 image. The ratio is set before painting
    // so that the label scales up, and reset afterwards because the callers work in device pixels.
    QImage render(qreal dpr = 1.0)
    {
        QImage image(led.size() * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::magenta);  // anything left unpainted shows up
        led.render(&image);
        image.setDevicePixelRatio(1.0);
        return image;
    }

    // Takes the full height of the image. Cell 21 at ratio 1 covers x 189 to 197, the last of the
    // 198 columns; cell 1 at ratio 2 starts at x 18 and is 18 wide.
    static QImage cell(const QImage& image, int index, qreal dpr = 1.0)
    {
        return image.copy(QRect(QPoint(int(index * CellWidth * dpr), 0), QSize(int(CellWidth * dpr), image.height())));
    }

    // Compares exact colours, so blended edges and leftover magenta count as different. A result
    // of 0 therefore also proves that the area was painted.
    static int countNot(const QImage& image, const QColor& color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) != color;
        return n;
    }

    static int count(const QImage& image, const QColor& color)
    {
        return image.width() * image.height() - countNot(image, color);
    }

    LEDLabel led;
};

// The 38 characters expected to have a glyph. Letters are listed in upper case only, and the
// keypad test's lookup is case-sensitive.
const QString Glyphs = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*+");

TEST_F(LEDLabelTest, EveryGlyphLightsItsOwnCellOnlyAndAllDiffer)
{
    std::vector<QImage> cells;
    for (QChar ch : Glyphs) {
        SCOPED_TRACE(QString(ch).toStdString());
        led.setCaption(QString(ch));
        const QImage image = render();
        const QImage first = cell(image, 0);
        // Diagonals are smoothed, so "lit" here is anything but the background.
        EXPECT_GT(countNot(first, Back), 8) << "too few lit pixels";
        EXPECT_EQ(countNot(image.copy(CellWidth, 0, image.width() - CellWidth, image.height()), Back), 0)
            << "drawing outside its cell";
        cells.push_back(first);
    }
    // Compares each pair once, 703 in all for 38 glyphs, so two characters sharing a shape are
    // reported by name.
    for (qsizetype i = 0; i < Glyphs.size(); ++i)
        for (qsizetype j = i + 1; j < Glyphs.size(); ++j)
            EXPECT_NE(cells[size_t(i)], cells[size_t(j)])
                << Glyphs[i].toLatin1() << " looks like " << Glyphs[j].toLatin1();
}

// Whatever a key puts in the display is drawn, not left as an empty cell.
TEST(LEDGlyphs, EveryKeypadCharacterHasAGlyph)
{
    for (const dialer::Key& key : dialer::kKeypad)
        EXPECT_TRUE(Glyphs.contains(QChar(key.display))) << key.display;
}

TEST_F(LEDLabelTest, LettersIgnoreCase)
{
    led.setCaption(QStringLiteral("abcdxyz"));
    const QImage lower = render();
    led.setCaption(QStringLiteral("ABCDXYZ"));
    EXPECT_EQ(lower, render());
}

TEST_F(LEDLabelTest, CharactersWithoutGlyphAreEmptyCells)
{
    for (const QString& text : {QStringLiteral("#"), QStringLiteral("?"), QStringLiteral(" "), QStringLiteral("-"),
                                QStringLiteral("\u00e9"), QStringLiteral("##")}) {
        SCOPED_TRACE(text.toStdString());
        led.setCaption(text);
        // Works because the fixture gives unlit segments the background colour; otherwise an empty
        // cell would show them.
        EXPECT_EQ(countNot(render(), Back), 0);
    }
    // An empty cell keeps its place: the glyph after it lands in the third cell.
    led.setCaption(QStringLiteral("1#2"));
    const QImage image = render();
    EXPECT_GT(count(cell(image, 0), Lit), 0);
    EXPECT_EQ(countNot(cell(image, 1), Back), 0);
    EXPECT_GT(count(cell(image, 2), Lit), 0);
}

TEST_F(LEDLabelTest, OnlyTwentyTwoCellsAreDrawnButTheCaptionKeepsEverything)
{
    // Exactly 22 characters, so the "6" sits in cell 21. The 23rd must leave the picture
    // identical: neither drawn nor scrolling the others along.
    const QString first22 = QStringLiteral("1234567890ABCD*+123456");
    const QString text23 = first22 + QStringLiteral("8");
    led.setCaption(first22);
    const QImage image22 = render();
    EXPECT_GT(count(cell(image22, 21), Lit), 0);
    led.setCaption(text23);
    EXPECT_EQ(led.caption(), text23);
    EXPECT_EQ(render(), image22);
}

TEST_F(LEDLabelTest, ColoursAreRespected)
{
    const QColor unlit(200, 200, 90);
    const QColor lit(200, 0, 0);
    // Unlit now differs from the background, so lit, unlit and bare pixels can be told apart.
    led.setUnlitColor(unlit);
    led.setLitColor(lit);
    led.setCaption(QStringLiteral("1"));
    const QImage one = cell(render(), 0);
    EXPECT_GT(count(one, lit), 0);
    EXPECT_GT(count(one, unlit), 0);  // the segments "1" leaves dark
    EXPECT_GT(count(one, Back), 0);
    EXPECT_EQ(count(one, Lit), 0);

    // An empty cell still shows every segment, unlit.
    const QImage empty = cell(render(), 5);
    EXPECT_EQ(count(empty, lit), 0);
    EXPECT_GT(count(empty, unlit), 0);
}

TEST_F(LEDLabelTest, StraightSegmentsStayCrispAtEveryScale)
{
    // Glyphs without diagonals must land on whole device pixels: no blended edge pixels.
    for (qreal dpr : {1.0, 2.0, 3.0}) {
        for (const QString& text :
             {QStringLiteral("8"), QStringLiteral("H"), QStringLiteral("+"), QStringLiteral("E")}) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(dpr));
            led.setCaption(text);
            const QImage image = render(dpr);
            const QImage first = cell(image, 0, dpr);
            // A single blended pixel makes the sum fall short of the cell's area, 18 x 40 = 720 at
            // ratio 2. A blank cell would satisfy it too, so lit pixels are required as well.
            EXPECT_EQ(first.width() * first.height(), count(first, Back) + count(first, Lit));
            EXPECT_GT(count(first, Lit), 0);
        }
    }
}

TEST_F(LEDLabelTest, CellsFollowColumnsAndSize)
{
    // 40 px over 4 columns gives cells 10 px wide, so the cuts below use that instead of cell().
    led.setColumns(4);
    led.resize(40, 20);
    led.setCaption(QStringLiteral("8888"));
    const QImage image = render();
    for (int i = 0; i < 4; ++i) {
        const QImage c = image.copy(i * 10, 0, 10, 20);
        EXPECT_GT(count(c, Lit), 20) << "cell " << i;
    }
}

TEST_F(LEDLabelTest, AccessibleValueFollowsTheCaption)
{
    // (The change notifications are not checked: without a platform
    // accessibility bridge, as offscreen, Qt drops them before any handler.)
    led.setAccessibleName(QStringLiteral("Number to dial"));
    led.setCaption(QStringLiteral("550"));
    // Fetched once and asked again after each change, so the value has to be read from the label
    // at that moment. Qt keeps ownership of the interface.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&led);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("550"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Number to dial"));
    led.setCaption(QStringLiteral("550A*"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("550A*"));
    led.setCaption(QString());
    EXPECT_EQ(iface->text(QAccessible::Value), QString());

    // Without a name of its own the display is known by what it shows.
    LEDLabel unnamed;
    unnamed.setCaption(QStringLiteral("123"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&unnamed)->text(QAccessible::Name), QStringLiteral("123"));
}

}  // namespace
