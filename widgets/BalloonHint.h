// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While active, every hint (tool tip) of the program is shown as a balloon: a
// rounded rectangle with a black border and a shaded shadow, below and to the
// right of the pointer. The balloon window is shaped with a mask, so it looks
// right without a compositing window manager.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class BalloonHint : public QObject {
    Q_OBJECT

public:
    enum Shape { bsRectangle, bsRoundRect };
    enum Position { bpAboveLeft, bpAboveRight, bpBelowLeft, bpBelowRight };

    explicit BalloonHint(QObject* parent = nullptr);
    ~BalloonHint() override;

    bool isActive() const;
    // Installs or removes the application-wide hint handling.
    void setActive(bool active);

    Shape shape() const;
    void setShape(Shape shape);
    Position position() const;
    void setPosition(Position position);
    int shadowDepth() const;
    void setShadowDepth(int depth);
    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    QColor color() const;
    void setColor(const QColor& color);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    // How long a balloon stays up, in milliseconds; below zero, as Qt's own
    // tips: ten seconds plus 40 ms per character of text.
    int hidePause() const;
    void setHidePause(int ms);

    // The balloon window currently shown, or null; for tests and accessibility.
    QWidget* balloon() const;
    // Shows the balloon with text for a pointer at globalPos (normally driven by tool-tip events).
    void showBalloon(const QString& text, const QPoint& globalPos);
    void hideBalloon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool active_ = false;
    Shape shape_ = bsRoundRect;
    Position position_ = bpBelowRight;
    int shadowDepth_ = 8;
    QColor borderColor_{Qt::black};
    QColor color_;
    QFont font_;
    QColor textColor_;
    int hidePause_ = -1;
    QTimer hideTimer_;
    QPointer<QWidget> balloon_;
    // The widget whose hint the balloon shows; leaving or hiding it hides the balloon.
    QPointer<QWidget> hintWidget_;
    QMetaObject::Connection hintWidgetGone_;
};
