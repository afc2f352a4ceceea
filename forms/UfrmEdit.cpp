#include "forms/UfrmEdit.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "dialer/KeyCodes.h"
#include "forms/ErrorBox.h"
#include "forms/ModalResult.h"
#include "forms/VirtualKeys.h"

namespace {

// The character a key press types, as the old character message carried it:
// none for keys that type nothing (arrows, Delete) and for Escape, which the
// dialog handles before any character is typed.
bool TypedCharacter(const QKeyEvent* event, char& c) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape) return false;
    const QString text = event->text();
    if (text.size() != 1) return false;
    const char16_t u = text.at(0).unicode();
    c = u <= 0x7F ? static_cast<char>(u) : '\x7F';  // beyond ASCII: never in the number's set
    return true;
}

}  // namespace

TfrmEdit::TfrmEdit(QWidget* parent) : QDialog(parent) {
    Q_INIT_RESOURCE(dialogs);
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(220, 127);
    // Our own picture: the style's standard one costs a fifth of the start-up.
    btnCancel->setIcon(QIcon(QStringLiteral(":/dialogs/images/cancel.svg")));
    // Where "MS Sans Serif" is missing its stand-in is wider; a caption that
    // would be cut grows to the right, into the free room before the fields.
    for (QLabel* label : {Label1, Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    // Neither button is the default: Enter in a field never closes the dialog.
    btnOk->setAutoDefault(false);
    btnOk->setDefault(false);
    btnCancel->setAutoDefault(false);
    btnCancel->setDefault(false);

    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    for (QObject* watched : {static_cast<QObject*>(edtQRA), static_cast<QObject*>(edtNumber),
                             static_cast<QObject*>(btnOk), static_cast<QObject*>(btnCancel)})
        watched->installEventFilter(this);
}

void TfrmEdit::FormShow() { edtQRA->setFocus(Qt::OtherFocusReason); }

void TfrmEdit::edtQRAKeyDown(int key) {
    if (key == dialer::VK_RETURN || key == dialer::VK_DOWN) postFocusMove(true);
    if (key == dialer::VK_UP) postFocusMove(false);
}

void TfrmEdit::edtNumberKeyPress(char& key) {
    const bool allowed = key == '\t' || key == '\r' || key == '#' || key == '*' || (key >= '0' && key <= '9') ||
                         (key >= 'A' && key <= 'D');
    if (!allowed) key = 0;
}

void TfrmEdit::reject() { done(mrCancel); }

void TfrmEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TfrmEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);

    if (watched == btnOk || watched == btnCancel) {
        // A focused button is pressed by Enter, though neither is the default.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        return false;
    }

    if (const int vk = VirtualKeyFromQt(key->key())) Guarded([this, vk] { edtQRAKeyDown(vk); });
    if (watched == edtNumber) {
        char c = 0;
        if (TypedCharacter(key, c)) {
            Guarded([this, &c] { edtNumberKeyPress(c); });
            if (c == 0) return true;
        }
    }
    return false;
}

void TfrmEdit::postFocusMove(bool next) {
    QMetaObject::invokeMethod(this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}
