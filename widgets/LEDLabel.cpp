#include "widgets/LEDLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The fourteen segments of a star-burst display: the seven outer bars with
// the middle bar split in two, two inner verticals and four inner diagonals
// running from the centre to the corners.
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
constexpr int SegmentCount = 14;

constexpr unsigned Outer = Top | TopRight | BottomRight | Bottom | BottomLeft | TopLeft;
constexpr unsigned Mid = MidLeft | MidRight;

// Which segments light for a character; 0 means no glyph (an empty cell).
unsigned glyphFor(QChar ch)
{
    switch (ch.toUpper().unicode()) {
    case '0': return Outer | DiagTopRight | DiagBottomLeft;
    case '1': return TopRight | BottomRight | DiagTopRight;
    case '2': return Top | TopRight | Mid | BottomLeft | Bottom;
    case '3': return Top | TopRight | MidRight | BottomRight | Bottom;
    case '4': return TopLeft | Mid | TopRight | BottomRight;
    case '5': return Top | TopLeft | Mid | BottomRight | Bottom;
    case '6': return Top | TopLeft | BottomLeft | Bottom | BottomRight | Mid;
    case '7': return Top | TopRight | BottomRight;
    case '8': return Outer | Mid;
    case '9': return Top | TopLeft | TopRight | Mid | BottomRight | Bottom;
    case 'A': return Top | TopLeft | TopRight | Mid | BottomLeft | BottomRight;
    case 'B': return Top | TopRight | BottomRight | Bottom | MidRight | VertTop | VertBottom;
    case 'C': return Top | TopLeft | BottomLeft | Bottom;
    case 'D': return Top | TopRight | BottomRight | Bottom | VertTop | VertBottom;
    case 'E': return Top | TopLeft | BottomLeft | Bottom | MidLeft;
    case 'F': return Top | TopLeft | BottomLeft | MidLeft;
    case 'G': return Top | TopLeft | BottomLeft | Bottom | BottomRight | MidRight;
    case 'H': return TopLeft | BottomLeft | TopRight | BottomRight | Mid;
    case 'I': return Top | Bottom | VertTop | VertBottom;
    case 'J': return TopRight | BottomRight | Bottom | BottomLeft;
    case 'K': return TopLeft | BottomLeft | MidLeft | DiagTopRight | DiagBottomRight;
    case 'L': return TopLeft | BottomLeft | Bottom;
    case 'M': return TopLeft | BottomLeft | TopRight | BottomRight | DiagTopLeft | DiagTopRight;
    case 'N': return TopLeft | BottomLeft | TopRight | BottomRight | DiagTopLeft | DiagBottomRight;
    case 'O': return Outer;
    case 'P': return Top | TopLeft | TopRight | Mid | BottomLeft;
    case 'Q': return Outer | DiagBottomRight;
    case 'R': return Top | TopLeft | TopRight | Mid | BottomLeft | DiagBottomRight;
    case 'S': return Top | DiagTopLeft | MidRight | BottomRight | Bottom;
    case 'T': return Top | VertTop | VertBottom;
    case 'U': return TopLeft | BottomLeft | Bottom | BottomRight | TopRight;
    case 'V': return TopLeft | BottomLeft | DiagBottomLeft | DiagTopRight;
    case 'W': return TopLeft | BottomLeft | TopRight | BottomRight | DiagBottomLeft | DiagBottomRight;
    case 'X': return DiagTopLeft | DiagTopRight | DiagBottomLeft | DiagBottomRight;
    case 'Y': return DiagTopLeft | DiagTopRight | VertBottom;
    case 'Z': return Top | DiagTopRight | DiagBottomLeft | Bottom;
    case '*': return DiagTopLeft | DiagTopRight | DiagBottomLeft | DiagBottomRight | VertTop | VertBottom | Mid;
    case '+': return VertTop | VertBottom | Mid;
    default: return 0;
    }
}

// Snaps a coordinate to the device pixel grid so straight segment edges stay crisp.
qreal snap(qreal v, qreal dpr)
{
    return std::round(v * dpr) / dpr;
}

// The shapes of all fourteen segments of one cell.
std::array<QPainterPath, SegmentCount> segmentShapes(const QRectF& cell, int segmentSize, qreal dpr)
{
    // The glyph keeps a margin to the cell edges, so neighbouring characters stay apart.
    const qreal left = snap(cell.left() + std::max(1.0, cell.width() * 0.12), dpr);
    const qreal right = snap(cell.right() - std::max(1.0, cell.width() * 0.12), dpr);
    const qreal top = snap(cell.top() + std::max(1.0, cell.height() * 0.1), dpr);
    const qreal bottom = snap(cell.bottom() - std::max(1.0, cell.height() * 0.1), dpr);
    const qreal t = std::max(1.0 / dpr, snap(std::max(1, segmentSize) * std::min(cell.width(), cell.height()) / 8.0, dpr));
    const qreal h = t / 2;
    const qreal midY = snap((top + bottom - t) / 2, dpr) + h;
    const qreal midX = snap((left + right - t) / 2, dpr) + h;

    auto horizontal = [](qreal x1, qreal x2, qreal y, qreal hh) {
        QPainterPath p;
        p.moveTo(x1, y);
        p.lineTo(x1 + hh, y - hh);
        p.lineTo(x2 - hh, y - hh);
        p.lineTo(x2, y);
        p.lineTo(x2 - hh, y + hh);
        p.lineTo(x1 + hh, y + hh);
        p.closeSubpath();
        return p;
    };
    auto vertical = [](qreal x, qreal y1, qreal y2, qreal hh) {
        QPainterPath p;
        p.moveTo(x, y1);
        p.lineTo(x + hh, y1 + hh);
        p.lineTo(x + hh, y2 - hh);
        p.lineTo(x, y2);
        p.lineTo(x - hh, y2 - hh);
        p.lineTo(x - hh, y1 + hh);
        p.closeSubpath();
        return p;
    };
    // A diagonal is a stroke from one corner of its quadrant to the other,
    // clipped to the quadrant so its ends meet the neighbouring bars cleanly.
    auto diagonal = [t](const QRectF& quadrant, bool falling) {
        QPainterPath line;
        if (falling) {
            line.moveTo(quadrant.topLeft());
            line.lineTo(quadrant.bottomRight());
        } else {
            line.moveTo(quadrant.bottomLeft());
            line.lineTo(quadrant.topRight());
        }
        QPainterPathStroker stroker;
        stroker.setWidth(t);
        stroker.setCapStyle(Qt::SquareCap);
        QPainterPath clip;
        clip.addRect(quadrant);
        return stroker.createStroke(line).intersected(clip).simplified();
    };

    const qreal lx = left + h;
    const qreal rx = right - h;
    const qreal ty = top + h;
    const qreal by = bottom - h;
    const QRectF upperLeft(QPointF(left + t, top + t), QPointF(midX - h, midY - h));
    const QRectF upperRight(QPointF(midX + h, top + t), QPointF(right - t, midY - h));
    const QRectF lowerLeft(QPointF(left + t, midY + h), QPointF(midX - h, bottom - t));
    const QRectF lowerRight(QPointF(midX + h, midY + h), QPointF(right - t, bottom - t));

    std::array<QPainterPath, SegmentCount> s;
    s[0] = horizontal(lx, rx, ty, h);          // Top
    s[1] = vertical(rx, ty, midY, h);          // TopRight
    s[2] = vertical(rx, midY, by, h);          // BottomRight
    s[3] = horizontal(lx, rx, by, h);          // Bottom
    s[4] = vertical(lx, midY, by, h);          // BottomLeft
    s[5] = vertical(lx, ty, midY, h);          // TopLeft
    s[6] = horizontal(lx, midX, midY, h);      // MidLeft
    s[7] = horizontal(midX, rx, midY, h);      // MidRight
    s[8] = diagonal(upperLeft, true);          // DiagTopLeft
    s[9] = vertical(midX, ty, midY, h);        // VertTop
    s[10] = diagonal(upperRight, false);       // DiagTopRight
    s[11] = diagonal(lowerLeft, false);        // DiagBottomLeft
    s[12] = vertical(midX, midY, by, h);       // VertBottom
    s[13] = diagonal(lowerRight, true);        // DiagBottomRight
    return s;
}

// Gives the display a value that follows its caption, as a screen reader reads it.
class LEDLabelAccessible : public QAccessibleWidget {
public:
    explicit LEDLabelAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        auto* led = static_cast<LEDLabel*>(widget());
        if (t == QAccessible::Value)
            return led->caption();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return led->caption();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ledAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LEDLabel") && object && object->isWidgetType())
        return new LEDLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

LEDLabel::LEDLabel(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString LEDLabel::caption() const { return caption_; }

void LEDLabel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent valueChange(this, caption_);
        QAccessible::updateAccessibility(&valueChange);
        if (accessibleName().isEmpty()) {
            QAccessibleEvent nameChange(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&nameChange);
        }
    }
}

int LEDLabel::columns() const { return columns_; }
void LEDLabel::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    update();
}

int LEDLabel::rows() const { return rows_; }
void LEDLabel::setRows(int rows)
{
    rows_ = std::max(1, rows);
    update();
}

int LEDLabel::segmentSize() const { return segmentSize_; }
void LEDLabel::setSegmentSize(int size)
{
    segmentSize_ = std::max(1, size);
    update();
}

QColor LEDLabel::backColor() const { return backColor_; }
void LEDLabel::setBackColor(const QColor& color)
{
    backColor_ = color;
    update();
}

QColor LEDLabel::unlitColor() const { return unlitColor_; }
void LEDLabel::setUnlitColor(const QColor& color)
{
    unlitColor_ = color;
    update();
}

QColor LEDLabel::litColor() const { return litColor_; }
void LEDLabel::setLitColor(const QColor& color)
{
    litColor_ = color;
    update();
}

void LEDLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backColor_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const qreal dpr = devicePixelRatioF();
    const qreal cellW = qreal(width()) / columns_;
    const qreal cellH = qreal(height()) / rows_;
    // Rows fill one after the other; whatever does not fit stays in the caption only.
    const int cells = columns_ * rows_;
    for (int i = 0; i < cells; ++i) {
        const unsigned lit = i < caption_.size() ? glyphFor(caption_.at(i)) : 0u;
        const QRectF cell((i % columns_) * cellW, (i / columns_) * cellH, cellW, cellH);
        const auto shapes = segmentShapes(cell, segmentSize_, dpr);
        for (int s = 0; s < SegmentCount; ++s) {
            const bool on = lit & (1u << s);
            if (!on && unlitColor_ == backColor_)
                continue;
            painter.setBrush(on ? litColor_ : unlitColor_);
            painter.drawPath(shapes[s]);
        }
    }
}
