// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialer window on Windows: the number display, the keypad, the four
// commands and the delay slider, laid out as on Linux and bound to the same
// number-entry handlers and dial sequence.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"
#include "dialer/NumberEntry.h"
#include "phonebook/MemoryFileLocation.h"
#include "win32/MemDialog.h"
#include "win32/WindowClass.h"

namespace win32 {

class BalloonHints;

class TfrmMain : public dialer::MainWindowPort {
public:
    // The Memory dialog is made with the window, over memoryFile, and reused.
    TfrmMain(HINSTANCE instance, dialer::PlaySoundFn play, std::string programDir, std::string userSoundDir,
             phonebook::MemoryFileLocation memoryFile = phonebook::LocateMemoryFile());
    ~TfrmMain() override;

    HWND handle() const { return hwnd_; }
    // The balloon hint of one of its controls; empty where it has none.
    std::wstring hintOf(HWND control) const;
    void show();
    void setDialPassBegins(dialer::PassBeginsFn passBegins) { dial_.setPassBegins(std::move(passBegins)); }
    // The Settings dialog, shown from the context menu, the system menu and F2.
    void setSettingsCommand(std::function<void()> showSettings) { showSettings_ = std::move(showSettings); }
    void ShowSettings();
    int dialPassesRunning() const { return dial_.passesRunning(); }

    // Key preview: the window's handlers see each key before the focused
    // control. True when the key was handled and must go no further.
    bool previewKey(MSG& msg);
    // After a message: a close asked for during a dial pass happens once it has ended.
    void afterMessage();

    // The handlers.
    void SpeedButton1Click(int keypadIndex);
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void TrackBarChange();
    // The title's hint promises an About box on a double-click.
    void Label3D1DblClick();

    // The display text, as the dialer holds it.
    const std::string& displayText() const { return dial_.displayText(); }
    // Puts a number handed in from the command line into the display.
    void setDisplayText(const std::string& text) { dial_.setDisplayText(text); }
    // The Memory dialog, made with this window.
    TfrmMem& memoryDialog() { return *frmMem; }

    // The redial buffer, kept by the dial sequence.
    std::string& LastNumber;

private:
    // MainWindowPort: only the dialer calls these.
    void showDisplay(const std::string& text) override;
    void showDirectMode(bool on) override;
    void showSpeed(const std::string& caption) override;
    int delaySteps() const override;
    void redrawDisplay() override;
    void processMessages() override;
    std::optional<std::string> pickFromMemory() override;
    void closeWindow() override;

    template <class T>
    friend LRESULT CALLBACK ForwardToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
    void createControls();

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    HWND lblDIR = nullptr;
    HWND LED = nullptr;
    HWND lblSpeed = nullptr;
    HWND SpeedButtons[20] = {};
    HWND Label3D1 = nullptr;
    HWND TrackBar = nullptr;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    HBRUSH yellow_ = nullptr;
    std::unique_ptr<BalloonHints> hints_;
    int lastTrackPosition_ = 18;
    bool closePending_ = false;
    std::function<void()> showSettings_;
    std::unique_ptr<TfrmMem> frmMem;

    dialer::DialSequence dial_;
    dialer::NumberEntry entry_;
};

}  // namespace win32
