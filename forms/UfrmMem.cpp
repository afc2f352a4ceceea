// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/UfrmMem.h"

#include "ui_UfrmMem.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "dialer/KeyCodes.h"
#include "forms/DialogFrame.h"
#include "forms/ErrorBox.h"
#include "forms/MessageText.h"
#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/VirtualKeys.h"

namespace {

// The stored bytes of a listed name, kept beside the text it is shown as.
constexpr int kNameBytesRole = Qt::UserRole;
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

TfrmMem::TfrmMem(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmMem>())
{
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    MakeFixedDialog(*this, QPoint(231, 108));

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
    book_.emplace(std::move(location), KeepDrawing);
}

const phonebook::PhoneBook& TfrmMem::book()
{
    if (!book_)
        book_.emplace(phonebook::LocateMemoryFile(), KeepDrawing);
    return *book_;
}

void TfrmMem::ReloadList()
{
    ui->ListBox->clear();
    std::vector<phonebook::StoredText> names = book().names();
    // Alphabetical without regard to case, in the user's language. A locale
    // that names no language (C, POSIX) would sort by code point, putting Č
    // after Z; English collation is the neutral one, with marked letters
    // beside their base letters.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> entries;
    entries.reserve(names.size());
    for (phonebook::StoredText& name : names)
        entries.emplace_back(Shown(name.shown), std::move(name.bytes));
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });

    for (const auto& [shown, bytes] : entries) {
        auto* item = new QListWidgetItem(shown);
        item->setData(kNameBytesRole, QByteArray(bytes.data(), qsizetype(bytes.size())));
        item->setSizeHint(QSize(ui->ListBox->viewport()->width(), kItemHeight));
        ui->ListBox->addItem(item);
    }
    if (ui->ListBox->count() > 0)
        ui->ListBox->setCurrentRow(0);
}

void TfrmMem::FormShow()
{
    ReloadList();
}

void TfrmMem::SpeedButton1Click()
{
    Guarded([this] {
        frmEdit->fill(QString(), QString());
        if (frmEdit->exec() != mrOk)
            return;
        tellNotice(book().store({}, Utf8(frmEdit->name()), Utf8(frmEdit->number())));
        ReloadList();
    });
}

void TfrmMem::SpeedButton3Click()
{
    Guarded([this] {
        const phonebook::Entry entry = book().entry(selectedName());
        frmEdit->fill(Shown(entry.name.shown), Shown(entry.number.shown));
        if (frmEdit->exec() == mrOk)
            tellNotice(book().store(entry, Utf8(frmEdit->name()), Utf8(frmEdit->number())));
        ReloadList();
    });
}

void TfrmMem::SpeedButton2Click()
{
    Guarded([this] {
        // Nothing shown selected: nothing to delete, as on an empty list.
        const QListWidgetItem* item = visibleSelection();
        if (!item)
            return;
        CentredMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                              tr("Delete %1?").arg(item->text()), QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
        const int row = ui->ListBox->row(item);
        book().remove(selectedName());
        ReloadList();
        // The name that took its place, or the one before it at the end.
        if (ui->ListBox->count() > 0)
            ui->ListBox->setCurrentRow(std::min(row, ui->ListBox->count() - 1));
    });
}

void TfrmMem::FormKeyDown(int& key)
{
    if (key == dialer::vk::Return && visibleSelection()) {
        key = 0;
        Guarded([this] { pickSelected(); });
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
    Guarded([this] { pickSelected(); });
}

void TfrmMem::reject()
{
    done(mrCancel);
}

void TfrmMem::showEvent(QShowEvent* event)
{
    PlaceOnOwnersScreen(*this);
    picked_.clear();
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

void TfrmMem::tellNotice(const std::optional<platform::UserMessage>& notice)
{
    if (notice)
        QMessageBox::information(this, QApplication::applicationName(), MessageText(*notice));
}

QListWidgetItem* TfrmMem::visibleSelection() const
{
    // Ctrl+click or Ctrl+Space can take the highlight off the current item; an
    // entry the user cannot see chosen is never acted on.
    QListWidgetItem* item = ui->ListBox->currentItem();
    return item != nullptr && item->isSelected() ? item : nullptr;
}

phonebook::StoredText TfrmMem::selectedName() const
{
    const QListWidgetItem* item = visibleSelection();
    if (!item)
        throw std::runtime_error(tr("List index out of bounds").toStdString());
    return {item->data(kNameBytesRole).toByteArray().toStdString(), Utf8(item->text())};
}

void TfrmMem::pickSelected()
{
    const phonebook::StoredText name = selectedName();
    picked_ = book().entry(name).number.bytes;
    done(mrOk);
}
