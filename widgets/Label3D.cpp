// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Label3D.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

Label3D::Label3D(QWidget* parent) : QLabel(parent)
{
    // The engraved caption is drawn in the button-shadow colour unless told otherwise.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Dark));
    setPalette(p);
}

void Label3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
    const QString caption = text();

    // Recessed: light falls from the top left, so the lower-right edge of each
    // groove catches a highlight and the upper-left edge lies in shadow.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(area.translated(1, 1), flags, caption);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawText(area.translated(-1, -1), flags, caption);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, flags, caption);
}

void Label3D::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}
