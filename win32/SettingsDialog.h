// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Settings dialog on Windows: the same presenter as the Qt face, shown
// from the main window's context menu, its system menu and F2.
#include <windows.h>

#include <functional>
#include <optional>

#include "settings/SettingsPresenter.h"
#include "settings/SettingsView.h"
#include "win32/WindowClass.h"

namespace win32 {

class SettingsDialog : public settings::SettingsView {
public:
    SettingsDialog(HINSTANCE instance, HWND owner, settings::SettingsFile file, settings::DeviceLister lister,
                   std::function<void(const settings::Settings&)> applied);
    ~SettingsDialog() override;

    // Reads the settings, lists the devices afresh and shows the dialog modally: 1 for OK, 2 for Cancel.
    int showModal();

    HWND handle() const { return hwnd_; }

    // SettingsView
    void showDevices(const std::vector<settings::DeviceRow>& rows, int chosen) override;
    void showDeviceListState(settings::DeviceListState state) override;
    void showMessage(const platform::UserMessage& message) override;

private:
    template <class T>
    friend LRESULT CALLBACK ForwardToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool preview(MSG& msg);
    void ok();

    HWND owner_;
    HWND hwnd_ = nullptr;
    HWND cboDevice = nullptr;
    HWND lblDeviceList = nullptr;
    HWND btnOk = nullptr;
    HWND btnCancel = nullptr;
    int result_ = 0;
    std::optional<settings::SettingsPresenter> presenter_;
};

}  // namespace win32
