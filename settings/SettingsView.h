// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Settings dialog shows, told by its presenter; each face (Qt,
// Win32) words it in the user's language and shows it, nothing more.
#include <string>
#include <vector>

#include "platform/UserMessage.h"

namespace settings {

struct DeviceRow {
    enum class Kind {
        SystemDefault,  // "System default (follows changes)"
        Device,         // a listed device, by its description
        Missing,        // the chosen device, not there now: its description or id
    };
    Kind kind;
    std::string text;

    friend bool operator==(const DeviceRow&, const DeviceRow&) = default;
};

// Where the list of devices stands: asked for, there, or not to be had.
enum class DeviceListState { Listing, Listed, Failed };

class SettingsView {
public:
    virtual ~SettingsView() = default;
    // The output devices to choose from, and the row chosen.
    virtual void showDevices(const std::vector<DeviceRow>& rows, int chosen) = 0;
    virtual void showDeviceListState(DeviceListState state) = 0;
    // A message box for the user: the settings file could not be read, or not written.
    virtual void showMessage(const platform::UserMessage& message) = 0;
};

}  // namespace settings
