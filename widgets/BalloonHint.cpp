// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BalloonHint.h"

#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int TextMargin = 4;         // between the border and the text
constexpr int PointerClearance = 20;  // the balloon starts below the pointer's picture
constexpr int PointerOffsetX = 4;

// The balloon itself: a top-level tool-tip window that paints a rounded box
// and a stippled shadow and is shaped to exactly what it paints.
class BalloonWindow : public QWidget {
public:
    // All geometry is settled here, once, because the text, font and colours of a balloon never
    // change: showBalloon makes a new window for each hint. The order matters: the text is
    // measured first, then come the box, the place of the text in it and the window size, and the
    // mask last, since shapeMask reads size() and body_.
    BalloonWindow(const QString& text, const QFont& font, const QColor& back, const QColor& border,
                  const QColor& textColor, int shadow, bool rounded, int maxTextWidth)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), text_(text),
          back_(back), border_(border), textColor_(textColor), shadow_(std::max(0, shadow)), rounded_(rounded)
    {
        // Showing the balloon must not take activation from the window in use, and mouse events
        // must pass it by.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(font);
        setAccessibleName(text);

        const QFontMetrics fm(font);
        // The width limit makes long text wrap, while the height of 10000 leaves room to grow
        // downwards. paintEvent has to draw with the same flags, or the lines would break
        // elsewhere than measured.
        textRect_ = fm.boundingRect(QRect(0, 0, maxTextWidth, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
        const int radius = rounded_ ? cornerRadius() : 0;
        // Rounded corners eat into the box; a little extra room keeps the text clear of them.
        const int padX = TextMargin + radius / 3;
        // The closing 2 is the border, one pixel on each side. Text 20 pixels high gives a box of
        // 20 + 8 + 2 = 30.
        body_ = QRect(0, 0, textRect_.width() + 2 * padX + 2, textRect_.height() + 2 * TextMargin + 2);
        textRect_.moveTopLeft(QPoint(padX + 1, TextMargin + 1));
        setFixedSize(body_.width() + shadow_, body_.height() + shadow_);
        setMask(shapeMask());
    }

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Only the shadow's own pixels are inside the mask, so drawing it
        // black gives a half-tone shadow over whatever lies underneath.
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(border_);
        p.setBrush(back_);
        // A one-pixel outline also covers the pixels on the far edges of its rectangle, hence one
        // less each way: a box 100 wide is drawn from 0 to 99 and fills columns 0 to 99.
        p.drawPath(bodyPath(body_.adjusted(0, 0, -1, -1)));
        p.setPen(textColor_);
        p.drawText(textRect_, Qt::TextWordWrap | Qt::AlignLeft, text_);
    }

private:
    // A third of the shorter side, kept within 3 to 8: a side of 21 gives 7, one of 30 gives 8.
    int cornerRadius() const { return std::clamp(std::min(body_.width(), body_.height()) / 3, 3, 8); }

    QPainterPath bodyPath(const QRectF& r) const
    {
        QPainterPath path;
        if (rounded_)
            path.addRoundedRect(r, cornerRadius(), cornerRadius());
        else
            path.addRect(r);
        return path;
    }

    // The window's shape: the box plus every other pixel of the box moved by the shadow depth.
    QBitmap shapeMask() const
    {
        // Index 1 is black, which a bitmap takes as "inside".
        QImage shape(size(), QImage::Format_Mono);
        shape.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        shape.fill(0);
        // The box is drawn with the same path and without antialiasing, as in paintEvent, so the
        // mask fits the painted outline pixel for pixel.
        QImage body(size(), QImage::Format_ARGB32_Premultiplied);
        body.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read back below.
            QPainter p(&body);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::black);
            p.setBrush(Qt::black);
            p.drawPath(bodyPath(body_.adjusted(0, 0, -1, -1)));
        }
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const bool inBody = qAlpha(body.pixel(x, y)) > 0;
                // With a depth of 8, pixel (10, 12) has an even sum and takes its answer from the
                // box at (2, 4). The two comparisons come first so that pixel() is never asked for
                // a negative position. At depth 0 the shadow falls wholly within the box and none
                // is seen.
                const bool inShadow = x >= shadow_ && y >= shadow_ && ((x + y) % 2 == 0) &&
                                      qAlpha(body.pixel(x - shadow_, y - shadow_)) > 0;
                if (inBody || inShadow)
                    shape.setPixel(x, y, 1);
            }
        }
        return QBitmap::fromImage(shape);
    }

    QString text_;
    QColor back_;
    QColor border_;
    QColor textColor_;
    int shadow_;
    bool rounded_;
    QRect body_;
    QRect textRect_;
};

}  // namespace

// Colours and font are copied from the application once, here; a later palette change does not
// reach them. Nothing is intercepted until setActive(true).
BalloonHint::BalloonHint(QObject* parent) : QObject(parent)
{
    const QPalette pal = QApplication::palette();
    color_ = pal.color(QPalette::ToolTipBase);
    textColor_ = pal.color(QPalette::ToolTipText);
    font_ = QApplication::font();
    font_.setPointSize(8);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &BalloonHint::hideBalloon);
}

BalloonHint::~BalloonHint()
{
    // setActive returns early when already inactive, yet showBalloon may have been called
    // directly. The balloon has no parent to delete it, so it is also hidden explicitly.
    setActive(false);
    hideBalloon();
}

bool BalloonHint::isActive() const
{
    return active_;
}

void BalloonHint::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // Without an application object there is no filter to install or remove; only the flag
    // changes.
    if (!qApp)
        return;
    if (active_) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        hideBalloon();
    }
}

BalloonHint::Shape BalloonHint::shape() const
{
    return shape_;
}
// Like the other setters for looks and timing, this acts on the next balloon: showBalloon reads
// the values when it builds one.
void BalloonHint::setShape(Shape shape)
{
    shape_ = shape;
}
BalloonHint::Position BalloonHint::position() const
{
    return position_;
}
void BalloonHint::setPosition(Position position)
{
    position_ = position;
}
int BalloonHint::shadowDepth() const
{
    return shadowDepth_;
}
void BalloonHint::setShadowDepth(int depth)
{
    shadowDepth_ = std::max(0, depth);
}
QColor BalloonHint::borderColor() const
{
    return borderColor_;
}
void BalloonHint::setBorderColor(const QColor& color)
{
    borderColor_ = color;
}
QColor BalloonHint::color() const
{
    return color_;
}
void BalloonHint::setColor(const QColor& color)
{
    color_ = color;
}
QFont BalloonHint::font() const
{
    return font_;
}
void BalloonHint::setFont(const QFont& font)
{
    font_ = font;
}
QColor BalloonHint::textColor() const
{
    return textColor_;
}
void BalloonHint::setTextColor(const QColor& color)
{
    textColor_ = color;
}
int BalloonHint::hidePause() const
{
    return hidePause_;
}
void BalloonHint::setHidePause(int ms)
{
    // Zero is a real pause, not the default: the balloon goes as soon as the event loop handles
    // the timer.
    hidePause_ = ms;
}

QWidget* BalloonHint::balloon() const
{
    return balloon_.data();
}

void BalloonHint::showBalloon(const QString& text, const QPoint& globalPos)
{
    // This also clears hintWidget_ and its connection, so eventFilter sets both after this call.
    // Empty text therefore just takes the old balloon down.
    hideBalloon();
    if (text.isEmpty())
        return;

    // screenAt gives null for a point outside every screen.
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    auto* w = new BalloonWindow(text, font_, color_, borderColor_, textColor_, shadowDepth_, shape_ == bsRoundRect,
                                std::max(100, avail.width() / 4));
    const QSize size = w->size();

    const bool left = position_ == bpAboveLeft || position_ == bpBelowLeft;
    const bool above = position_ == bpAboveLeft || position_ == bpAboveRight;
    // To the left, the window's right edge meets the pointer; to the right, it starts 4 pixels on.
    // Below, it starts 20 pixels down; above, its lower edge, shadow included, meets the pointer.
    QPoint pos(left ? globalPos.x() - size.width() : globalPos.x() + PointerOffsetX,
               above ? globalPos.y() - size.height() : globalPos.y() + PointerClearance);
    // Kept on screen: flip to the other side of the pointer rather than covering it.
    if (pos.y() + size.height() > avail.bottom() + 1)
        pos.setY(globalPos.y() - size.height());
    // No room above: go below, but no lower than the screen allows. QRect::bottom() is the last
    // row inside, hence the + 1.
    if (pos.y() < avail.top())
        pos.setY(std::min(globalPos.y() + PointerClearance, avail.bottom() + 1 - size.height()));
    // std::clamp needs an upper bound not below the lower one; the inner max keeps that true for a
    // balloon wider than the screen.
    pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width())));
    // If the balloon is taller than the screen, the top wins, so the text's beginning stays
    // visible.
    pos.setY(std::max(pos.y(), avail.top()));

    w->move(pos);
    // Stored before show(), so the filter already recognises and skips the events that showing the
    // window causes.
    balloon_ = w;
    w->show();
    // For 50 characters the default is 10000 + 2000 = 12000 ms.
    hideTimer_.start(hidePause_ >= 0 ? hidePause_ : 10000 + 40 * int(text.size()));
}

void BalloonHint::hideBalloon()
{
    hideTimer_.stop();
    if (balloon_) {
        QWidget* w = balloon_.data();
        // Cleared before hide(), so the Hide event this sends finds no balloon in the filter and
        // cannot lead back here.
        balloon_.clear();
        w->hide();
        // Never inside the balloon's own event handling (the filter skips its
        // events), so it can go at once rather than linger until the loop runs.
        delete w;
    }
    // Otherwise the end of an earlier hint's widget would close a later balloon.
    QObject::disconnect(hintWidgetGone_);
    hintWidget_.clear();
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event)
{
    if (balloon_ && watched == balloon_.data())
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        // Without a hint the event travels on to the parent, as Qt's own handling does.
        if (tip.isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        event->accept();
        // With a button held, the event is consumed without a balloon, so Qt shows no tip of its
        // own either.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return true;
        // A repeated event for the same widget and text leaves the balloon where it is, with its
        // timer running on. The cast holds because only showBalloon sets balloon_.
        if (balloon_ && hintWidget_ == widget && static_cast<BalloonWindow*>(balloon_.data())->text() == tip)
            return true;
        showBalloon(tip, help->globalPos());
        hintWidget_ = widget;
        hintWidgetGone_ = connect(widget, &QObject::destroyed, this, &BalloonHint::hideBalloon);
        return true;
    }
    // Input to any object of the application closes the balloon, and returning false still
    // delivers it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        if (balloon_)
            hideBalloon();
        return false;
    // Only the widget that owns the hint counts here; others may be left or hidden while the
    // balloon stays.
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::ToolTipChange:  // the balloon's text is stale
        if (balloon_ && watched == hintWidget_.data())
            hideBalloon();
        return false;
    default: return false;
    }
}
