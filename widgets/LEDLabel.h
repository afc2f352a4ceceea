// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A segmented LED display: draws its caption as segment glyphs in a row of
// character cells, computed as shapes from the cell size rather than a font
// (the shapes come from glyphs/, which any front end can draw from).
#include <QColor>
#include <QString>
#include <QWidget>

class LEDLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(int rows READ rows WRITE setRows)
    Q_PROPERTY(int segmentSize READ segmentSize WRITE setSegmentSize)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor)
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor)

public:
    explicit LEDLabel(QWidget* parent = nullptr);

    QString caption() const;
    // Setting the caption redraws the control and updates its accessible value.
    void setCaption(const QString& caption);

    int columns() const;
    void setColumns(int columns);
    int rows() const;
    void setRows(int rows);
    int segmentSize() const;
    void setSegmentSize(int size);
    QColor backColor() const;
    void setBackColor(const QColor& color);
    QColor unlitColor() const;
    void setUnlitColor(const QColor& color);
    QColor litColor() const;
    void setLitColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    int columns_ = 22;
    int rows_ = 1;
    int segmentSize_ = 1;
    QColor backColor_{Qt::white};
    QColor unlitColor_{Qt::white};
    QColor litColor_{Qt::black};
};
