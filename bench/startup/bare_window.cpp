// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the start-up benchmark: a bare Qt window with one button,
// which reports its first paint on stdout and ends, as the program does when
// KALVORO_EXIT_AFTER_PAINT is set.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/ExitAfterFirstPaint.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(256, 193);
    QPushButton button(QStringLiteral("OK"), &window);
    button.setGeometry(8, 8, 65, 25);
    ExitAfterFirstPaint exitAfterPaint;
    window.installEventFilter(&exitAfterPaint);
    window.show();
    return app.exec();
}
