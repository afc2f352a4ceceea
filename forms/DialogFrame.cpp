// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/DialogFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

// Setting window flags hides a widget that is already visible, so this belongs before the first
// show.
void MakeFixedDialog(QDialog& dialog, QPoint place)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(dialog.size());
    dialog.move(place);
}

void PlaceOnOwnersScreen(QDialog& dialog)
{
    const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    const QScreen* target = owner != nullptr ? owner->screen() : nullptr;
    const QScreen* current = QGuiApplication::screenAt(dialog.pos());
    // A place that lies on no screen is measured from the primary one.
    if (current == nullptr)
        current = QGuiApplication::primaryScreen();
    if (target == nullptr || current == nullptr || target == current)
        return;
    // The offset within the screen is kept: from a screen at (0,0) to one at (1920,0), (220,127)
    // becomes (2140,127).
    dialog.move(target->geometry().topLeft() + (dialog.pos() - current->geometry().topLeft()));
}
