#pragma once
// The frame both phone-book dialogs share: a fixed-size dialog with a close
// box and no minimize or maximize, at its own place on the screen.
#include <QPoint>

class QDialog;

// Call after setupUi, once the dialog has its defined size.
void MakeFixedDialog(QDialog& dialog, QPoint place);
