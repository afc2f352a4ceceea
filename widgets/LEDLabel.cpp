// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LEDLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "glyphs/SegmentGlyphs.h"

namespace {

// A segment's outline as a path to fill.
QPainterPath pathOf(const glyphs::Outline& outline)
{
    // An outline without points gives an empty path, which paints nothing; front() must not be
    // reached for it.
    QPainterPath path;
    if (outline.empty())
        return path;
    path.moveTo(outline.front().x, outline.front().y);
    for (std::size_t k = 1; k < outline.size(); ++k)
        path.lineTo(outline[k].x, outline[k].y);
    path.closeSubpath();
    return path;
}

// Gives the display a value that follows its caption, as a screen reader reads it.
class LEDLabelAccessible : public QAccessibleWidget {
public:
    explicit LEDLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // The cast relies on ledAccessibleFactory, which makes this interface only for the class
        // name LEDLabel.
        auto* led = static_cast<LEDLabel*>(widget());
        if (t == QAccessible::Value)
            return led->caption();
        // A name set on the widget wins over the caption; setCaption applies the same test before
        // it reports a name change.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return led->caption();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ledAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LEDLabel") && object && object->isWidgetType())
        return new LEDLabelAccessible(static_cast<QWidget*>(object));
    // Null tells Qt that this factory does not serve the class, so it looks further.
    return nullptr;
}

}  // namespace

LEDLabel::LEDLabel(QWidget* parent) : QWidget(parent)
{
    // A static local is initialised once, so the factory is installed with the first label and not
    // again for each further one.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString LEDLabel::caption() const
{
    return caption_;
}

void LEDLabel::setCaption(const QString& caption)
{
    // An unchanged caption causes neither a repaint nor an announcement.
    if (caption == caption_)
        return;
    // Stored before the events go out: a listener may ask for the text at once and must get the
    // new one.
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
    // At least one, because paintEvent divides by the column count and takes remainders with it.
    columns_ = std::max(1, columns);
    update();
}

int LEDLabel::rows() const
{
    return rows_;
}
void LEDLabel::setRows(int rows)
{
    // The cell height is the widget's height divided by this, so zero is kept out here as well.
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
    // Fractional sizes spread the cells over the full width: 640 pixels in 22 columns make about
    // 29.09 each, with no strip left over.
    const qreal cellW = qreal(width()) / columns_;
    const qreal cellH = qreal(height()) / rows_;
    // Rows fill one after the other; whatever does not fit stays in the caption only.
    const int cells = columns_ * rows_;
    for (int i = 0; i < cells; ++i) {
        // Lower-case letters are drawn as their capitals. Cells past the end of the caption get no
        // lit segments, so they still show the unlit ones.
        const unsigned lit = i < caption_.size() ? glyphs::GlyphFor(caption_.at(i).toUpper().unicode()) : 0u;
        // Integer division gives the row and the remainder the column: with 22 columns, cell 25 is
        // column 3 of row 1, both counted from zero.
        const glyphs::Cell cell{(i % columns_) * cellW, (i / columns_) * cellH, cellW, cellH};
        const auto outlines = glyphs::SegmentOutlines(cell, segmentSize_, dpr);
        // Unlit segments first: thin bars overlap at the joints, and a lit one must win there.
        if (unlitColor_ != backColor_) {
            painter.setBrush(unlitColor_);
            // Bit s of lit stands for outline s. When both colours are equal, as they are by
            // default, this pass is skipped, since the background already looks the same.
            for (int s = 0; s < glyphs::kSegmentCount; ++s)
                if (!(lit & (1u << s)))
                    painter.drawPath(pathOf(outlines[s]));
        }
        painter.setBrush(litColor_);
        for (int s = 0; s < glyphs::kSegmentCount; ++s)
            if (lit & (1u << s))
                painter.drawPath(pathOf(outlines[s]));
    }
}
