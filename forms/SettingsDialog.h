// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Settings dialog: one page per group of settings (Sound now), shown
// from the main window's context menu and its key. It only shows and
// forwards; the presenter in settings/ decides.
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "settings/SettingsPresenter.h"
#include "settings/SettingsView.h"

namespace Ui {
class SettingsDialog;
}
class QTimer;

class SettingsDialog : public QDialog, public settings::SettingsView {
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Where the settings are kept, how the devices are listed, and who is
    // told the settings once OK has stored them. Until called: the file
    // beside the phone book, no device list.
    void configure(settings::SettingsFile file, settings::DeviceLister lister,
                   std::function<void(const settings::Settings&)> applied);

    // Reads the settings, lists the devices afresh and shows the dialog modally.
    int exec() override;
    void accept() override;

    // SettingsView
    void showDevices(const std::vector<settings::DeviceRow>& rows, int chosen) override;
    void showDeviceListState(settings::DeviceListState state) override;
    void showMessage(const platform::UserMessage& message) override;

private:
    std::unique_ptr<Ui::SettingsDialog> ui;
    std::optional<settings::SettingsPresenter> presenter_;
    QTimer* poll_ = nullptr;
};
