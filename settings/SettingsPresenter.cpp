// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsPresenter.h"

#include <algorithm>
#include <utility>

namespace settings {

// Takes the Settings dialog from the file as loaded to the choice as stored. open() loads the
// settings, starts a listing and shows the rows without devices; poll() picks up the outcome once
// and shows the rows again if there is a list. chooseDevice() changes only the settings held here,
// until accept() saves them. showRows() fills rowIds_ in step with the rows, which is how a row
// number becomes a device id.
SettingsPresenter::SettingsPresenter(SettingsView& view, SettingsFile file, DeviceLister lister,
                                     std::function<void(const Settings&)> applied,
                                     std::chrono::milliseconds listTimeout)
    : view_(view), file_(std::move(file)), lister_(std::move(lister)), applied_(std::move(applied)),
      listTimeout_(listTimeout)
{}

void SettingsPresenter::open()
{
    const SettingsRead read = file_.load();
    settings_ = read.settings;
    // Cleared before showRows(), so a saved device shows as Missing until poll() brings the new
    // list.
    devices_.clear();
    // Listed afresh each time: a device plugged in since is there.
    listing_.emplace(lister_, listTimeout_);
    awaiting_ = true;
    showRows();
    view_.showDeviceListState(DeviceListState::Listing);
    if (read.problem)
        view_.showMessage(*read.problem);
}

bool SettingsPresenter::poll()
{
    if (!awaiting_ || !listing_)
        return false;
    switch (listing_->state()) {
    case DeviceListing::State::Listing: return true;
    case DeviceListing::State::Listed:
        devices_ = listing_->devices();
        awaiting_ = false;
        showRows();
        view_.showDeviceListState(DeviceListState::Listed);
        return false;
    case DeviceListing::State::Failed:
        awaiting_ = false;
        view_.showDeviceListState(DeviceListState::Failed);
        return false;
    }
    return false;
}

void SettingsPresenter::chooseDevice(int row)
{
    // A row outside those last shown, such as -1 for no selection, leaves the choice as it was.
    if (row >= 0 && std::size_t(row) < rowIds_.size())
        settings_.sound.outputDevice = rowIds_[std::size_t(row)];
}

bool SettingsPresenter::accept()
{
    try {
        file_.save(settings_);
    } catch (const platform::UserError& error) {
        view_.showMessage(error.message());
        return false;
    }
    // Reached only when save() did not throw, so the callback never gets settings that were not
    // stored.
    if (applied_)
        applied_(settings_);
    return true;
}

void SettingsPresenter::showRows()
{
    std::vector<DeviceRow> rows;
    rowIds_.clear();
    rows.push_back({DeviceRow::Kind::SystemDefault, {}});
    rowIds_.emplace_back();
    // Row 0 is the system default and also means "not found" below, since a matching device has
    // row 1 or higher. With two devices listed, a missing one becomes row 3.
    int chosen = 0;
    const std::string& wanted = settings_.sound.outputDevice;
    for (const platform::OutputDevice& device : devices_) {
        if (device.id == wanted)
            chosen = int(rows.size());
        rows.push_back({DeviceRow::Kind::Device, device.description.empty() ? device.id : device.description});
        rowIds_.push_back(device.id);
    }
    // A chosen device that is not there now stays chosen: it may come back.
    if (!wanted.empty() && chosen == 0) {
        chosen = int(rows.size());
        rows.push_back({DeviceRow::Kind::Missing, wanted});
        rowIds_.push_back(wanted);
    }
    view_.showDevices(rows, chosen);
}

}  // namespace settings
