// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/UfrmEdit.h"

#include "ui_UfrmEdit.h"

#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "dialer/KeyCodes.h"
#include "dialer/NumberField.h"
#include "forms/DialogFrame.h"
#include "forms/ErrorBox.h"
#include "forms/ModalResult.h"
#include "forms/NumberFieldValidator.h"
#include "forms/VirtualKeys.h"

namespace {

// The character a key press types, as the old character message carried it:
// none for keys that type nothing (arrows, Delete) and for Escape, which the
// dialog handles before any character is typed.
bool TypedCharacter(const QKeyEvent* event, char& c)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape)
        return false;
    // The editing shortcuts carry control characters, yet type nothing: undo,
    // paste and the rest work in the number field as in any other.
    for (const auto shortcut : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
                                QKeySequence::Paste, QKeySequence::SelectAll})
        if (event->matches(shortcut))
            return false;
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const char16_t u = text.at(0).unicode();
    c = u <= 0x7F ? static_cast<char>(u) : '\x7F';  // beyond ASCII: never in the number's set
    return true;
}

}  // namespace

TfrmEdit::TfrmEdit(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEdit>())
{
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    MakeFixedDialog(*this, QPoint(220, 127));
    // Our own picture: the style's standard one costs a fifth of the start-up.
    ui->btnCancel->setIcon(QIcon(QStringLiteral(":/dialogs/images/cancel.svg")));
    // Where "MS Sans Serif" is missing its stand-in is wider; a caption that
    // would be cut grows to the right, into the free room before the fields.
    for (QLabel* label : {ui->Label1, ui->Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    // Neither button is the default: Enter in a field never closes the dialog.
    ui->btnOk->setAutoDefault(false);
    ui->btnOk->setDefault(false);
    ui->btnCancel->setAutoDefault(false);
    ui->btnCancel->setDefault(false);

    // The typing limit and the keys are the validator's, on every way in: a
    // length limit of the field would cut a paste before it is filtered.
    numberFilter_ = new NumberFieldValidator(ui->edtNumber);
    ui->edtNumber->setValidator(numberFilter_);

    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    for (QObject* watched : {static_cast<QObject*>(ui->edtQRA), static_cast<QObject*>(ui->edtNumber),
                             static_cast<QObject*>(ui->btnOk), static_cast<QObject*>(ui->btnCancel)})
        watched->installEventFilter(this);
}

TfrmEdit::~TfrmEdit() = default;

void TfrmEdit::fill(const QString& name, const QString& number)
{
    ui->edtQRA->setText(name);
    numberFilter_->setFilled(number);
    ui->edtNumber->setText(number);
}

QString TfrmEdit::name() const
{
    return ui->edtQRA->text();
}

QString TfrmEdit::number() const
{
    return ui->edtNumber->text();
}

void TfrmEdit::FormShow()
{
    ui->edtQRA->setFocus(Qt::OtherFocusReason);
}

void TfrmEdit::edtQRAKeyDown(int key)
{
    if (key == dialer::vk::Return || key == dialer::vk::Down)
        postFocusMove(true);
    if (key == dialer::vk::Up)
        postFocusMove(false);
}

void TfrmEdit::edtNumberKeyPress(char& key)
{
    // Tab and Enter pass for the focus moves; a key's caption is what the file keeps.
    const bool allowed = key == '\t' || key == '\r' || dialer::IsNumberFieldCharacter(key);
    if (!allowed)
        key = 0;
}

void TfrmEdit::reject()
{
    done(mrCancel);
}

void TfrmEdit::showEvent(QShowEvent* event)
{
    PlaceOnOwnersScreen(*this);
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TfrmEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);

    if (watched == ui->btnOk || watched == ui->btnCancel) {
        // A focused button is pressed by Enter, though neither is the default.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
        return false;
    }

    if (const int vk = VirtualKeyFromQt(key->key()))
        Guarded([this, vk] { edtQRAKeyDown(vk); });
    if (watched == ui->edtNumber) {
        char c = 0;
        if (TypedCharacter(key, c)) {
            Guarded([this, &c] { edtNumberKeyPress(c); });
            if (c == 0)
                return true;
        }
    }
    return false;
}

void TfrmEdit::postFocusMove(bool next)
{
    // A move by key, as Tab is: the style then marks the focused button.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QMetaObject::invokeMethod(
        this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}
