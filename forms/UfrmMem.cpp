// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/UfrmMem.h"

#include "ui_UfrmMem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include <utility>

#include "dialer/KeyCodes.h"
#include "forms/DialogFrame.h"
#include "forms/ErrorBox.h"
#include "forms/MessageText.h"
#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/VirtualKeys.h"

namespace {

// The old list box's fixed item height.
constexpr int kItemHeight = 13;

QString Shown(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// While a store waits for another one to end (a few seconds at most), the
// windows keep drawing themselves; clicks and keys wait their turn.
void KeepDrawing()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The Delete notice, centred on the screen rather than over the dialog.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->geometry().center());
            move(frame.topLeft());
        }
    }
};

}  // namespace

TfrmMem::TfrmMem(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMem>()), presenter_(*this, QtTranslate, KeepDrawing)
{
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    MakeFixedDialog(*this, QPoint(231, 108));
    // The presenter decides the order; the list shows it as given.
    ui->ListBox->setSortingEnabled(false);

    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(ui->SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // Key preview: the dialog sees every key before the list does.
    ui->ListBox->installEventFilter(this);
    installEventFilter(this);
    // The old list reported a double-click anywhere in it, not only on an item.
    ui->ListBox->viewport()->installEventFilter(this);

    frmEdit = new TfrmEdit(this);
}

TfrmMem::~TfrmMem() = default;

void TfrmMem::setMemoryFile(phonebook::MemoryFileLocation location)
{
    presenter_.setMemoryFile(std::move(location));
}

void TfrmMem::ReloadList()
{
    presenter_.relist();
}

void TfrmMem::FormShow()
{
    presenter_.shown();
}

void TfrmMem::SpeedButton1Click()
{
    Guarded([this] { presenter_.add(); });
}

void TfrmMem::SpeedButton3Click()
{
    Guarded([this] { presenter_.edit(); });
}

void TfrmMem::SpeedButton2Click()
{
    Guarded([this] { presenter_.remove(); });
}

void TfrmMem::FormKeyDown(int& key)
{
    if (key == dialer::vk::Return && presenter_.hasSelection()) {
        key = 0;
        Guarded([this] { presenter_.pick(); });
        return;
    }
    if (key == dialer::vk::Delete && ui->ListBox->hasFocus()) {
        key = 0;
        SpeedButton2Click();
        return;
    }
    if (key == dialer::vk::Escape) {
        key = 0;
        done(mrCancel);
    }
}

void TfrmMem::ListBoxDblClick()
{
    Guarded([this] { presenter_.pick(); });
}

void TfrmMem::reject()
{
    done(mrCancel);
}

void TfrmMem::showEvent(QShowEvent* event)
{
    PlaceOnOwnersScreen(*this);
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TfrmMem::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == ui->ListBox || watched == this)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = VirtualKeyFromQt(keyEvent->key());
        if (key != 0) {
            FormKeyDown(key);
            if (key == 0)
                return true;
        }
    }
    // A click below the names would hide the selection that Enter, a
    // double-click and Edit act on: it is not passed to the list.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        watched == ui->ListBox->viewport() &&
        !ui->ListBox->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
        return true;
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui->ListBox->viewport()) {
        ListBoxDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMem::showNames(const std::vector<std::string>& names)
{
    ui->ListBox->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(Shown(name));
        item->setSizeHint(QSize(ui->ListBox->viewport()->width(), kItemHeight));
        ui->ListBox->addItem(item);
    }
}

void TfrmMem::selectRow(std::size_t row)
{
    ui->ListBox->setCurrentRow(int(row));
}

std::optional<std::size_t> TfrmMem::selectedRow() const
{
    // Ctrl+click or Ctrl+Space can take the highlight off the current item; an
    // entry the user cannot see chosen is never acted on.
    const QListWidgetItem* item = ui->ListBox->currentItem();
    if (item == nullptr || !item->isSelected())
        return std::nullopt;
    return std::size_t(ui->ListBox->row(item));
}

std::string TfrmMem::collationLocale() const
{
    return QLocale().collation().name().toStdString();
}

std::optional<presenters::EditedEntry> TfrmMem::editEntry(const std::string& name, const std::string& number)
{
    frmEdit->fill(Shown(name), Shown(number));
    if (frmEdit->exec() != mrOk)
        return std::nullopt;
    return presenters::EditedEntry{Utf8(frmEdit->name()), Utf8(frmEdit->number())};
}

bool TfrmMem::confirm(const std::string& question)
{
    CentredMessageBox box(QMessageBox::Question, QApplication::applicationName(), Shown(question),
                          QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TfrmMem::tell(const std::string& notice)
{
    QMessageBox::information(this, QApplication::applicationName(), Shown(notice));
}

void TfrmMem::closeWithPick()
{
    done(mrOk);
}
