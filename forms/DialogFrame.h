// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame both phone-book dialogs share: a fixed-size dialog with a close
// box and no minimize or maximize, at its own place on the screen.
#include <QPoint>

class QDialog;

// Call after setupUi, once the dialog has its defined size.
void MakeFixedDialog(QDialog& dialog, QPoint place);

// Call as the dialog is shown: it keeps its place within a screen (the defined
// one until the user moves it) but opens on the screen that holds its owner
// window, not on whichever screen the place would fall on.
void PlaceOnOwnersScreen(QDialog& dialog);
