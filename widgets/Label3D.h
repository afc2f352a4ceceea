// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label whose caption is drawn with a recessed (engraved) relief.
#include <QLabel>

class Label3D : public QLabel {
    Q_OBJECT

public:
    explicit Label3D(QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
