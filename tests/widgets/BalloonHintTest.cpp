// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse presses go through the window system here, so that
// QGuiApplication::mouseButtons() knows a button is held.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/BalloonHint.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives a BalloonHint with Qt events and judges it by the window it puts up: its geometry,
// accessible name, mask and pixels. The fixture lays out a button with a hint, a button without
// one, and a panel whose hint must also serve the bare label inside it. A test rests the pointer
// through restOn(), then reads hint.balloon(), which is null while nothing shows, and often counts
// tool-tip windows to catch a second one. The tests share one application, so mouse state and tool
// tips left behind would leak into the next test. The constant is the shadow depth the balloon has
// unless told otherwise; the pixel test subtracts it from the window size to find the box.
constexpr int Shadow = 8;

class BalloonHintTest : public ::testing::Test {
protected:
    // The window must be exposed before a test maps widget points to the screen, and a failed wait
    // here keeps the test body from running. The hint is switched on last, once the widgets it
    // serves are in place.
    void SetUp() override
    {
        window.setGeometry(100, 100, 300, 200);
        auto* layout = new QVBoxLayout(&window);
        clearButton = new QPushButton(QStringLiteral("CLEAR"));
        clearButton->setToolTip(QStringLiteral("Clear display"));
        keyButton = new QPushButton(QStringLiteral("1"));
        panel = new QWidget;
        panel->setToolTip(QStringLiteral("Panel hint"));
        // The panel has no layout, so the label gets its place by hand: 20 px high inside a panel
        // of at least 30. It has no hint of its own, which makes the event climb to the panel.
        inner = new QLabel(QStringLiteral("inner"), panel);
        inner->setGeometry(0, 0, 60, 20);
        panel->setMinimumHeight(30);
        layout->addWidget(clearButton);
        layout->addWidget(keyButton);
        layout->addWidget(panel);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        hint.setActive(true);
    }

    // Switching the hint off takes its balloon down. Qt's own tip is a single window for the whole
    // application, so it is dismissed too, or the next test could count it.
    void TearDown() override
    {
        hint.setActive(false);
        QToolTip::hideText();
    }

    // What the application sends when the pointer rests on a widget; true
    // when some widget on the way up took the event.
    bool restOn(QWidget* widget, QPoint local = QPoint(5, 5))
    {
        // sendEvent() delivers at once, so the balloon's state is settled when this returns. Qt
        // offers the event to the widget and then to its parents until one accepts it, and copies
        // the outcome back into this event.
        QHelpEvent event(QEvent::ToolTip, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }

    // Looks through the whole application, so it counts the balloon and Qt's own tip alike, both
    // being windows of type Qt::ToolTip. Hidden ones that still exist are left out.
    static int visibleToolTipWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowType() == Qt::ToolTip;
        return n;
    }

public:
    // Public because the lambdas in BalloonHidesOnInput reach these through a BalloonHintTest
    // reference. A test body is a member of a derived class, and protected access would not extend
    // to a reference of the base type.
    QWidget window;
    QPushButton* clearButton = nullptr;
    QPushButton* keyButton = nullptr;
    QWidget* panel = nullptr;
    QLabel* inner = nullptr;
    // Declared last, so it is destroyed first, while the window and its widgets still exist.
    BalloonHint hint;
};

TEST_F(BalloonHintTest, RestingOnAWidgetShowsItsHintAsABalloonBelowRight)
{
    const QPoint local(10, 6);
    const QPoint pointer = clearButton->mapToGlobal(local);
    EXPECT_TRUE(restOn(clearButton, local));

    QWidget* balloon = hint.balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->windowType(), Qt::ToolTip);
    EXPECT_EQ(balloon->accessibleName(), QStringLiteral("Clear display"));
    // Below and to the right, clear of the pointer's picture but close to it.
    const QPoint topLeft = balloon->geometry().topLeft();
    // For a pointer at (200, 150) the balloon's left edge must fall within 201 to 210 and its top
    // within 166 to 182.
    EXPECT_GT(topLeft.x(), pointer.x());
    EXPECT_LE(topLeft.x(), pointer.x() + 10);
    EXPECT_GE(topLeft.y(), pointer.y() + 16);
    EXPECT_LE(topLeft.y(), pointer.y() + 32);
    // The balloon replaces Qt's own tool tip, and only one window shows.
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(visibleToolTipWindows(), 1);
}

TEST_F(BalloonHintTest, BalloonIsARoundedBoxWithBorderAndStippledShadow)
{
    restOn(clearButton);
    QWidget* balloon = hint.balloon();
    ASSERT_NE(balloon, nullptr);
    // Without a translucent background the outline comes from the window mask alone, so the shadow
    // has to be made of holes in the mask rather than of alpha.
    ASSERT_FALSE(balloon->testAttribute(Qt::WA_TranslucentBackground));
    const QImage image = balloon->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = balloon->mask();
    ASSERT_FALSE(mask.isEmpty());
    const int w = balloon->width();
    const int h = balloon->height();
    // The shadow sticks out to the right and below, so the box fills the window from (0, 0) and
    // ends 8 px short on both axes. A 108 x 38 window holds a 100 x 30 box.
    const int bodyW = w - Shadow;
    const int bodyH = h - Shadow;
    ASSERT_GT(bodyW, 20);
    ASSERT_GT(bodyH, 10);

    // Rounded: the box's corners are cut out of the window's shape...
    for (QPoint corner : {QPoint(0, 0), QPoint(bodyW - 1, 0), QPoint(0, bodyH - 1)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    // ...while the middle of each edge is the black border.
    for (QPoint edge :
         {QPoint(bodyW / 2, 0), QPoint(0, bodyH / 2), QPoint(bodyW / 2, bodyH - 1), QPoint(bodyW - 1, bodyH / 2)}) {
        EXPECT_TRUE(mask.contains(edge)) << edge.x() << "," << edge.y();
        EXPECT_EQ(image.pixelColor(edge), QColor(Qt::black)) << edge.x() << "," << edge.y();
    }
    // Inside: the tool-tip background with the text on it.
    const QColor back = QApplication::palette().color(QPalette::ToolTipBase);
    // Three pixels in from the left is past the border but still short of the text.
    EXPECT_EQ(image.pixelColor(3, bodyH / 2), back);
    int textPixels = 0;
    for (int y = 2; y < bodyH - 2; ++y)
        for (int x = 2; x < bodyW - 2; ++x)
            textPixels += image.pixelColor(x, y) != back;
    EXPECT_GT(textPixels, 20);

    // Shadow: below and right of the box, dark pixels inside the shape
    // alternating with holes that let the desktop through.
    int shadowIn = 0;
    int shadowOut = 0;
    // Scans the strip right of the box. It starts 10 px down because the shadow is shifted
    // downwards and leaves the top of the strip empty.
    for (int y = Shadow + 2; y < h - 2; ++y) {
        for (int x = bodyW; x < w - 1; ++x) {
            if (mask.contains(QPoint(x, y))) {
                ++shadowIn;
                EXPECT_LT(image.pixelColor(x, y).lightness(), 64);
            } else {
                ++shadowOut;
            }
        }
    }
    // Needing both counts rejects a solid shadow, which has no holes, as well as a missing one,
    // which has no dark pixels.
    EXPECT_GT(shadowIn, 10);
    EXPECT_GT(shadowOut, 10);
    // The shadow lies under the bottom edge too, and nothing stands out above or left of the box.
    EXPECT_TRUE(mask.contains(QPoint(bodyW / 2, h - 1)) || mask.contains(QPoint(bodyW / 2 + 1, h - 1)));
    // These two window corners lie beside the box but outside the shifted shadow, so the shape
    // must leave them out.
    EXPECT_FALSE(mask.contains(QPoint(w - 1, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, h - 1)));
}

TEST_F(BalloonHintTest, WidgetWithoutHintShowsNothing)
{
    // The event climbs as far as the window, so a hint there would be found. Clearing it makes
    // sure the whole chain is bare.
    window.setToolTip(QString());
    EXPECT_FALSE(restOn(keyButton));
    EXPECT_EQ(hint.balloon(), nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(visibleToolTipWindows(), 0);
}

TEST_F(BalloonHintTest, ChildWithoutHintShowsItsParentsHintOnce)
{
    EXPECT_TRUE(restOn(inner));
    ASSERT_NE(hint.balloon(), nullptr);
    EXPECT_EQ(hint.balloon()->accessibleName(), QStringLiteral("Panel hint"));
    EXPECT_EQ(visibleToolTipWindows(), 1);
}

TEST_F(BalloonHintTest, RestingAgainKeepsTheSameBalloonAndAnotherWidgetReplacesIt)
{
    restOn(clearButton, QPoint(5, 5));
    QWidget* first = hint.balloon();
    ASSERT_NE(first, nullptr);
    const QRect place = first->geometry();
    // Another point on the same widget: the balloon must neither be rebuilt nor follow the
    // pointer.
    restOn(clearButton, QPoint(12, 8));
    EXPECT_EQ(hint.balloon(), first);
    EXPECT_EQ(hint.balloon()->geometry(), place);

    restOn(panel);
    ASSERT_NE(hint.balloon(), nullptr);
    EXPECT_EQ(hint.balloon()->accessibleName(), QStringLiteral("Panel hint"));
    EXPECT_EQ(visibleToolTipWindows(), 1);
}

TEST_F(BalloonHintTest, NoBalloonWhileAMouseButtonIsDown)
{
    QTest::mousePress(keyButton, Qt::LeftButton);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    EXPECT_TRUE(restOn(clearButton));  // consumed: Qt's own tip must not show either
    EXPECT_EQ(hint.balloon(), nullptr);
    EXPECT_FALSE(QToolTip::isVisible());
    // Button state belongs to the application, so the release is needed before anything else
    // rests. The same rest then gives a balloon, which shows that the held button was what
    // prevented it.
    QTest::mouseRelease(keyButton, Qt::LeftButton);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    restOn(clearButton);
    EXPECT_NE(hint.balloon(), nullptr);
}

TEST_F(BalloonHintTest, BalloonHidesOnInput)
{
    // One way to disturb a showing balloon: the name used in failure traces, the action, and
    // whether the balloon must go. The rows that expect it to stay aim the same kind of event at a
    // widget that does not own the balloon.
    struct Row {
        const char* name;
        std::function<void(BalloonHintTest&)> act;
        bool hides;
    };
    const Row rows[] = {
        {"mouse press elsewhere",
         [](BalloonHintTest& t) {
             // Press and release go together, since a button still held would keep the next row's
             // balloon from appearing.
             QTest::mousePress(t.keyButton, Qt::LeftButton);
             QTest::mouseRelease(t.keyButton, Qt::LeftButton);
         },
         true},
        {"mouse press on the widget",
         [](BalloonHintTest& t) {
             QTest::mousePress(t.clearButton, Qt::LeftButton);
             QTest::mouseRelease(t.clearButton, Qt::LeftButton);
         },
         true},
        {"key press", [](BalloonHintTest& t) { QTest::keyClick(&t.window, Qt::Key_5); }, true},
        {"wheel",
         [](BalloonHintTest& t) {
             QWheelEvent wheel(QPointF(5, 5), t.clearButton->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(t.clearButton, &wheel);
         },
         true},
        {"pointer leaves the widget",
         [](BalloonHintTest& t) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(t.clearButton, &leave);
         },
         true},
        {"widget hides", [](BalloonHintTest& t) { t.clearButton->hide(); }, true},
        {"widget's hint changes", [](BalloonHintTest& t) { t.clearButton->setToolTip(QStringLiteral("Other")); }, true},
        {"another widget's hint changes", [](BalloonHintTest& t) { t.keyButton->setToolTip(QStringLiteral("Other")); },
         false},
        {"widget is destroyed",
         [](BalloonHintTest& t) {
             // The pointer is cleared so that the loop below can tell the button is gone and make
             // a new one.
             delete t.clearButton;
             t.clearButton = nullptr;
         },
         true},
        {"pointer leaves another widget",
         [](BalloonHintTest& t) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(t.keyButton, &leave);
         },
         false},
        {"another widget hides", [](BalloonHintTest& t) { t.keyButton->hide(); }, false},
        {"hint switched off", [](BalloonHintTest& t) { t.hint.setActive(false); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what earlier rows may have switched off or hidden. A button recreated below also
        // needs the show(), as a child made after its parent is visible starts hidden.
        hint.setActive(true);
        clearButton->show();
        keyButton->show();
        restOn(clearButton);
        ASSERT_NE(hint.balloon(), nullptr);
        row.act(*this);
        EXPECT_EQ(hint.balloon() == nullptr, row.hides);
        EXPECT_EQ(visibleToolTipWindows(), row.hides ? 0 : 1);
        if (!clearButton) {
            clearButton = new QPushButton(QStringLiteral("CLEAR"), &window);
        }
        // Puts the hints back as SetUp() left them. Hiding the balloon matters after rows that
        // keep it up, because resting on the same widget again would reuse it instead of showing a
        // fresh one.
        clearButton->setToolTip(QStringLiteral("Clear display"));
        keyButton->setToolTip(QString());
        hint.hideBalloon();
    }
}

TEST_F(BalloonHintTest, BalloonGoesAfterItsHidePause)
{
    hint.setHidePause(100);
    restOn(clearButton);
    ASSERT_NE(hint.balloon(), nullptr);
    // The clock starts after the balloon is up, so it may read a little under the 100 ms pause;
    // hence the limit of 90 below. qWait() keeps events running so the pause can end, and 5000 ms
    // bounds the loop if it never does.
    QElapsedTimer clock;
    clock.start();
    while (hint.balloon() && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(hint.balloon(), nullptr);
    EXPECT_GE(clock.elapsed(), 90);
}

TEST_F(BalloonHintTest, InactiveHintLeavesToolTipsToQt)
{
    hint.setActive(false);
    restOn(clearButton);
    EXPECT_EQ(hint.balloon(), nullptr);
}

TEST_F(BalloonHintTest, BalloonStaysOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString longText = QStringLiteral("Dial directly from keyboard, a rather long hint that must wrap");
    for (QPoint pointer : {screen.bottomRight(), screen.topLeft(), QPoint(screen.right(), screen.top()),
                           QPoint(screen.left(), screen.bottom())}) {
        SCOPED_TRACE(std::to_string(pointer.x()) + "," + std::to_string(pointer.y()));
        // Called directly with a screen position, so no widget is involved. On an 800 x 600 area
        // the bottom right pointer is (799, 599), where the usual place below and to the right
        // would be off the screen.
        hint.showBalloon(longText, pointer);
        ASSERT_NE(hint.balloon(), nullptr);
        EXPECT_TRUE(screen.contains(hint.balloon()->geometry()));
        // Never on top of the pointer's hot spot.
        EXPECT_FALSE(hint.balloon()->geometry().contains(pointer));
    }
    hint.hideBalloon();
    EXPECT_EQ(hint.balloon(), nullptr);
}

TEST_F(BalloonHintTest, FollowsItsSettings)
{
    // With no shadow and square corners the box fills the window, so the first and last pixels are
    // both border.
    hint.setShadowDepth(0);
    hint.setShape(BalloonHint::bsRectangle);
    hint.setColor(QColor(10, 200, 30));
    hint.setBorderColor(QColor(200, 0, 0));
    restOn(clearButton);
    QWidget* balloon = hint.balloon();
    ASSERT_NE(balloon, nullptr);
    const QImage image = balloon->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // An empty region contains no point, so this also requires a mask to be set for the plain
    // rectangle.
    EXPECT_TRUE(balloon->mask().contains(QPoint(0, 0)));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(balloon->width() - 1, balloon->height() - 1), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(2, balloon->height() / 2), QColor(10, 200, 30));
}

}  // namespace
