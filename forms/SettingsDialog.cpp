// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "forms/ErrorBox.h"
#include "forms/MessageText.h"
#include "phonebook/MemoryFileLocation.h"

namespace {

// How often the dialog looks whether the device list has come.
constexpr int kPollMs = 50;

// Device names are shown as they come; only the wording around them is translated.
QString RowText(const settings::DeviceRow& row)
{
    switch (row.kind) {
    case settings::DeviceRow::Kind::SystemDefault: return SettingsDialog::tr("System default (follows changes)");
    case settings::DeviceRow::Kind::Device: return QString::fromStdString(row.text);
    case settings::DeviceRow::Kind::Missing:
        return SettingsDialog::tr("%1 (not connected)").arg(QString::fromStdString(row.text));
    }
    return {};
}

}  // namespace

// Ends by configuring a default presenter, because exec and accept use presenter_ without testing
// it.
SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::SettingsDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Our own words, so the Windows face reads the same texts from the same catalogue.
    ui->buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // refilling the list in showDevices does not report back to the presenter as a choice.
    connect(ui->cboDevice, &QComboBox::activated, this, [this](int row) {
        if (presenter_)
            presenter_->chooseDevice(row);
    });
    // Room for the longest state, two lines, so the dialog keeps its size.
    ui->lblDeviceList->setMinimumHeight(2 * ui->lblDeviceList->fontMetrics().lineSpacing());
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    // The presenter is looked up at each tick, so one replaced by configure is picked up. Polling
    // ends as soon as poll returns false.
    connect(poll_, &QTimer::timeout, this, [this] {
        if (!presenter_ || !presenter_->poll())
            poll_->stop();
    });
    // Closing by OK, Cancel or the close box ends in finished, so a list still awaited is no
    // longer polled for once the dialog is gone.
    connect(this, &QDialog::finished, poll_, &QTimer::stop);
    configure(settings::SettingsFile(settings::SettingsFilePath(phonebook::LocateMemoryFile())), {}, {});
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::configure(settings::SettingsFile file, settings::DeviceLister lister,
                               std::function<void(const settings::Settings&)> applied)
{
    // Calling an empty std::function throws, so a missing lister is replaced by one that returns a
    // default DeviceList.
    if (!lister)
        lister = [] { return settings::DeviceList(); };
    // Any earlier presenter is destroyed here, together with choices it still held. The new one
    // keeps this dialog as its view.
    presenter_.emplace(*this, std::move(file), std::move(lister), std::move(applied));
}

int SettingsDialog::exec()
{
    ui->pages->setCurrentIndex(0);
    ui->cboDevice->setFocus();
    // The list is asked for before the dialog shows and arrives while it is open.
    presenter_->open();
    // Started before QDialog::exec because that call blocks until the dialog closes; its event
    // loop delivers the ticks.
    poll_->start();
    return QDialog::exec();
}

void SettingsDialog::accept()
{
    // When the presenter refuses, or throws and the guard shows the failure, QDialog::accept is
    // not reached and the dialog stays open.
    Guarded([this] {
        if (presenter_->accept())
            QDialog::accept();
    });
}

void SettingsDialog::showDevices(const std::vector<settings::DeviceRow>& rows, int chosen)
{
    // Items are added in the order of rows, so the index that activated passes to chooseDevice is
    // an index into rows, as chosen is.
    ui->cboDevice->clear();
    for (const settings::DeviceRow& row : rows)
        ui->cboDevice->addItem(RowText(row));
    ui->cboDevice->setCurrentIndex(chosen);
}

void SettingsDialog::showDeviceListState(settings::DeviceListState state)
{
    switch (state) {
    case settings::DeviceListState::Listing: ui->lblDeviceList->setText(tr("Looking for output devices...")); break;
    case settings::DeviceListState::Listed: ui->lblDeviceList->clear(); break;
    case settings::DeviceListState::Failed:
        ui->lblDeviceList->setText(tr("The output devices cannot be listed now; the system default still works."));
        break;
    }
}

void SettingsDialog::showMessage(const platform::UserMessage& message)
{
    ShowErrorBox(MessageText(message));
}
