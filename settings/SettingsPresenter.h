// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Settings dialog's behaviour, once for both faces: the settings are read
// afresh when it opens, the output devices are listed afresh off the window's
// thread, and OK stores the choice and hands it to the program.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "settings/DeviceListing.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsView.h"

namespace settings {

class SettingsPresenter {
public:
    // How long the device list may take before the dialog says it cannot be had.
    static constexpr std::chrono::milliseconds kListTimeout{3000};

    // `applied` is told the settings each time OK has stored them.
    SettingsPresenter(SettingsView& view, SettingsFile file, DeviceLister lister,
                      std::function<void(const Settings&)> applied,
                      std::chrono::milliseconds listTimeout = kListTimeout);

    // The dialog opens: the file is read (a problem with it is told), the
    // rows shown with the choice, and the devices asked for.
    void open();
    // Called now and then by the open dialog; true while the list is still awaited.
    bool poll();
    // The user picked a row.
    void chooseDevice(int row);
    // OK: stores the settings; true when stored (the dialog closes). False
    // after the view was told why not: the dialog stays open.
    bool accept();

    const Settings& settings() const { return settings_; }

private:
    void showRows();

    SettingsView& view_;
    SettingsFile file_;
    DeviceLister lister_;
    std::function<void(const Settings&)> applied_;
    std::chrono::milliseconds listTimeout_;

    Settings settings_;
    std::optional<DeviceListing> listing_;
    bool awaiting_ = false;
    std::vector<platform::OutputDevice> devices_;
    // The id behind each row shown (empty for the system default).
    std::vector<std::string> rowIds_;
};

}  // namespace settings
