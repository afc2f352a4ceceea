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
    const qreal marginX = std::max(1.0, cell.width() * 0.12);
    const qreal marginY = std::max(1.0, cell.height() * 0.08);
    const qreal left = snap(cell.left() + marginX, dpr);
    const qreal right = snap(cell.right() - marginX, dpr);
    const qreal top = snap(cell.top() + marginY, dpr);
    // A glyph keeps a segment display's proportions (twice as tall as wide) and
    // sits at the top of a taller cell, as on the dialer, where the delay label
    // overlaps the display's lower edge.
    const qreal bottom = snap(std::min(cell.bottom() - marginY, top + 2 * (right - left)), dpr);
    const qreal t =
        std::max(1.0 / dpr, snap(std::max(1, segmentSize) * std::min(cell.width(), cell.height()) / 8.0, dpr));
    const qreal h = t / 2;
    const qreal midY = snap((top + bottom - t) / 2, dpr) + h;
    const qreal midX = snap((left + right - t) / 2, dpr) + h;
    // Bevelled ends and gaps between segments only pay off when a segment is
    // several pixels thick; thinner ones are plain bars meeting at the joints,
    // which keeps small glyphs solid instead of dotted.
    const bool bevelled = t * dpr >= 3;
    const qreal gap = bevelled ? std::max(1.0 / dpr, t / 4) : 0;

    auto horizontal = [&](qreal x1, qreal x2, qreal y) {
        QPainterPath p;
        if (!bevelled) {
            p.addRect(QRectF(x1 - h, y - h, x2 - x1 + t, t));
            return p;
        }
        x1 += gap;
        x2 -= gap;
        p.moveTo(x1, y);
        p.lineTo(x1 + h, y - h);
        p.lineTo(x2 - h, y - h);
        p.lineTo(x2, y);
        p.lineTo(x2 - h, y + h);
        p.lineTo(x1 + h, y + h);
        p.closeSubpath();
        return p;
    };
    auto vertical = [&](qreal x, qreal y1, qreal y2) {
        QPainterPath p;
        if (!bevelled) {
            p.addRect(QRectF(x - h, y1 - h, t, y2 - y1 + t));
            return p;
        }
        y1 += gap;
        y2 -= gap;
        p.moveTo(x, y1);
        p.lineTo(x + h, y1 + h);
        p.lineTo(x + h, y2 - h);
        p.lineTo(x, y2);
        p.lineTo(x - h, y2 - h);
        p.lineTo(x - h, y1 + h);
        p.closeSubpath();
        return p;
    };
    // A diagonal is a stroke from a corner of the glyph to its centre, clipped
    // to its quadrant so it meets the neighbouring bars without crossing them.
    const qreal lx = left + h;
    const qreal rx = right - h;
    const qreal ty = top + h;
    const qreal by = bottom - h;
    auto diagonal = [&](QPointF corner, QRectF quadrant) {
        QPainterPath line;
        line.moveTo(corner);
        line.lineTo(midX, midY);
        QPainterPathStroker stroker;
        stroker.setWidth(t);
        stroker.setCapStyle(Qt::SquareCap);
        QPainterPath clip;
        clip.addRect(quadrant.normalized().adjusted(gap, gap, -gap, -gap));
        return stroker.createStroke(line).intersected(clip).simplified();
    };
    // Thin diagonals may reach into the bars: inside a two-pixel gap between
    // them a clipped stroke would lose its slant.
    const qreal in = bevelled ? h : -h;
    const QRectF upperLeft(QPointF(lx + in, ty + in), QPointF(midX - in, midY - in));
    const QRectF upperRight(QPointF(rx - in, ty + in), QPointF(midX + in, midY - in));
    const QRectF lowerLeft(QPointF(lx + in, by - in), QPointF(midX - in, midY + in));
    const QRectF lowerRight(QPointF(rx - in, by - in), QPointF(midX + in, midY + in));

    std::array<QPainterPath, SegmentCount> s;
    s[0] = horizontal(lx, rx, ty);                  // Top
    s[1] = vertical(rx, ty, midY);                  // TopRight
    s[2] = vertical(rx, midY, by);                  // BottomRight
    s[3] = horizontal(lx, rx, by);                  // Bottom
    s[4] = vertical(lx, midY, by);                  // BottomLeft
    s[5] = vertical(lx, ty, midY);                  // TopLeft
    s[6] = horizontal(lx, midX, midY);              // MidLeft
    s[7] = horizontal(midX, rx, midY);              // MidRight
    s[8] = diagonal(QPointF(lx, ty), upperLeft);    // DiagTopLeft
    s[9] = vertical(midX, ty, midY);                // VertTop
    s[10] = diagonal(QPointF(rx, ty), upperRight);  // DiagTopRight
    s[11] = diagonal(QPointF(lx, by), lowerLeft);   // DiagBottomLeft
    s[12] = vertical(midX, midY, by);               // VertBottom
    s[13] = diagonal(QPointF(rx, by), lowerRight);  // DiagBottomRight
    return s;
}

// Gives the display a value that follows its caption, as a screen reader reads it.
class LEDLabelAccessible : public QAccessibleWidget {
public:
    explicit LEDLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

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

}  // namespace

LEDLabel::LEDLabel(QWidget* parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString LEDLabel::caption() const
{
    return caption_;
}

void LEDLabel::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
    // As QLabel does: tell assistive tools straight away; cheap when none listens.
    QAccessibleValueChangeEvent valueChange(this, caption_);
    QAccessible::updateAccessibility(&valueChange);
    if (accessibleName().isEmpty()) {
        QAccessibleEvent nameChange(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
    }
}

int LEDLabel::columns() const
{
    return columns_;
}
void LEDLabel::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    update();
}

int LEDLabel::rows() const
{
    return rows_;
}
void LEDLabel::setRows(int rows)
{
    rows_ = std::max(1, rows);
    update();
}

int LEDLabel::segmentSize() const
{
    return segmentSize_;
}
void LEDLabel::setSegmentSize(int size)
{
    segmentSize_ = std::max(1, size);
    update();
}

QColor LEDLabel::backColor() const
{
    return backColor_;
}
void LEDLabel::setBackColor(const QColor& color)
{
    backColor_ = color;
    update();
}

QColor LEDLabel::unlitColor() const
{
    return unlitColor_;
}
void LEDLabel::setUnlitColor(const QColor& color)
{
    unlitColor_ = color;
    update();
}

QColor LEDLabel::litColor() const
{
    return litColor_;
}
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
        // Unlit segments first: thin bars overlap at the joints, and a lit one must win there.
        if (unlitColor_ != backColor_) {
            painter.setBrush(unlitColor_);
            for (int s = 0; s < SegmentCount; ++s)
                if (!(lit & (1u << s)))
                    painter.drawPath(shapes[s]);
        }
        painter.setBrush(litColor_);
        for (int s = 0; s < SegmentCount; ++s)
            if (lit & (1u << s))
                painter.drawPath(shapes[s]);
    }
}
