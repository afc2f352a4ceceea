// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/SettingsDialog.h"

#include "win32/MessageText.h"
#include "win32/ModalLoop.h"
#include "win32/Text.h"
#include "win32/Tr.h"

namespace win32 {

namespace {

// Shows the settings in a fixed dialog and passes the user's actions to a presenter, which fills
// the controls through the view methods. The constructor builds the window once; showModal then
// opens the presenter, starts a timer that polls for the device list and runs the modal loop.
// Buttons, keys and the close box end that loop by setting result_, which RunModal watches.
constexpr wchar_t kClassName[] = L"SettingsDialog";
// The button ids double as results, so neither may be 0, which keeps the modal loop running.
constexpr int kOkId = 1, kCancelId = 2;
constexpr int kDeviceId = 20;
constexpr UINT_PTR kPollTimer = 1;
// How often the dialog looks whether the device list has come.
constexpr UINT kPollMs = 50;

std::wstring RowText(const settings::DeviceRow& row)
{
    switch (row.kind) {
    case settings::DeviceRow::Kind::SystemDefault: return TrW("SettingsDialog", "System default (follows changes)");
    case settings::DeviceRow::Kind::Device: return Widen(row.text);
    case settings::DeviceRow::Kind::Missing: {
        std::string text = Tr("SettingsDialog", "%1 (not connected)");
        if (const auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, row.text);
        return Widen(text);
    }
    }
    return {};
}

}  // namespace

SettingsDialog::SettingsDialog(HINSTANCE instance, HWND owner, settings::SettingsFile file,
                               settings::DeviceLister lister, std::function<void(const settings::Settings&)> applied)
    : owner_(owner)
{
    RegisterWindowClass(instance, {kClassName, ForwardToObject<SettingsDialog>});
    CreateFixedDialog(instance, owner, kClassName, TrW("SettingsDialog", "Settings"), POINT{200, 140}, SIZE{340, 132},
                      this);
    auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD s, DWORD ex, int x, int y, int w, int h, int id) {
        // For a child window the menu argument carries the control id, which WM_COMMAND reports in
        // the low word of wp.
        HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | s, x, y, w, h, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        return c;
    };
    // One group per page of settings; the label names the list for the
    // keyboard (Alt+O) and for screen readers, which take a list's name from
    // the label before it.
    child(L"BUTTON", TrW("SettingsDialog", "Sound").c_str(), BS_GROUPBOX, 0, 6, 4, 328, 88, 9);
    child(L"STATIC", TrW("SettingsDialog", "&Output device for the tones:").c_str(), SS_LEFT, 0, 14, 22, 312, 13, 10);
    // Calling an empty std::function throws, so a missing lister becomes one that gives a default
    // DeviceList.
    if (!lister)
        lister = [] { return settings::DeviceList(); };
    // The height of 200 includes the dropped-down list, not just the closed field.
    cboDevice = child(L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 14, 38, 312, 200, kDeviceId);
    lblDeviceList = child(L"STATIC", L"", SS_LEFT, 0, 14, 64, 312, 26, 11);
    btnOk = child(L"BUTTON", TrW("SettingsDialog", "OK").c_str(), WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 100, 75, 25,
                  kOkId);
    btnCancel = child(L"BUTTON", TrW("SettingsDialog", "Cancel").c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, 259, 100, 75,
                      25, kCancelId);
    // Made last, because the presenter gets this object as its view and the view methods write to
    // the controls above.
    presenter_.emplace(*this, std::move(file), std::move(lister), std::move(applied));
}

SettingsDialog::~SettingsDialog()
{
    // Windows destroys an owned window with its owner, so the handle may be dead already.
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

int SettingsDialog::showModal()
{
    // A result left from an earlier showing would end the loop at once.
    result_ = 0;
    PlaceOnOwnersScreen(hwnd_, owner_, POINT{200, 140});
    presenter_->open();
    // The ticks arrive through the modal loop, so poll() runs on this same thread.
    SetTimer(hwnd_, kPollTimer, kPollMs, nullptr);
    SetFocus(cboDevice);
    const int result = RunModal(hwnd_, owner_, &result_, [this](MSG& msg) { return preview(msg); });
    KillTimer(hwnd_, kPollTimer);
    return result;
}

void SettingsDialog::ok()
{
    // When accept() returns false, result_ stays 0 and the dialog stays open.
    if (presenter_->accept())
        result_ = kOkId;
}

bool SettingsDialog::preview(MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    // An open list takes Escape and Enter for itself.
    const bool listOpen = SendMessageW(cboDevice, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (msg.wParam == VK_ESCAPE && !listOpen) {
        result_ = kCancelId;
        return true;
    }
    if (msg.wParam == VK_RETURN && !listOpen) {
        // Enter on the Cancel button cancels; with the focus anywhere else it means OK.
        if (msg.hwnd == btnCancel)
            result_ = kCancelId;
        else
            ok();
        return true;
    }
    return false;
}

void SettingsDialog::showDevices(const std::vector<settings::DeviceRow>& rows, int chosen)
{
    SendMessageW(cboDevice, CB_RESETCONTENT, 0, 0);
    // The box has no CBS_SORT style, so a row's index in it equals its index in rows; both
    // `chosen` and chooseDevice count on that.
    for (const settings::DeviceRow& row : rows)
        SendMessageW(cboDevice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(row).c_str()));
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not come back as a choice by the user.
    SendMessageW(cboDevice, CB_SETCURSEL, WPARAM(chosen), 0);
}

void SettingsDialog::showDeviceListState(settings::DeviceListState state)
{
    std::wstring text;
    switch (state) {
    case settings::DeviceListState::Listing: text = TrW("SettingsDialog", "Looking for output devices..."); break;
    // The empty text clears the "Looking for" notice.
    case settings::DeviceListState::Listed: break;
    case settings::DeviceListState::Failed:
        text = TrW("SettingsDialog", "The output devices cannot be listed now; the system default still works.");
        break;
    }
    SetWindowTextW(lblDeviceList, text.c_str());
}

void SettingsDialog::showMessage(const platform::UserMessage& message)
{
    // The dialog is still hidden while showModal runs open(), so a message from there is shown
    // over the owner instead.
    ShowErrorBox(hwnd_ != nullptr && IsWindowVisible(hwnd_) ? hwnd_ : owner_, MessageText(message).c_str());
}

LRESULT SettingsDialog::onMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == kDeviceId && HIWORD(wp) == CBN_SELCHANGE) {
            presenter_->chooseDevice(int(SendMessageW(cboDevice, CB_GETCURSEL, 0, 0)));
            return 0;
        }
        // Ids 1 and 2 equal IDOK and IDCANCEL and BN_CLICKED is 0, so the dialog manager's own
        // Enter and Escape commands are handled here too.
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kOkId) {
            ok();
            return 0;
        }
        if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == kCancelId) {
            result_ = kCancelId;
            return 0;
        }
        break;
    case WM_TIMER:
        // Once poll() returns false there is nothing more to wait for.
        if (wp == kPollTimer && !presenter_->poll())
            KillTimer(hwnd_, kPollTimer);
        return 0;
    // DefWindowProcW would destroy the window here; it must survive to be shown again.
    case WM_CLOSE: result_ = kCancelId; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace win32
