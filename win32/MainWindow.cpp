// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MainWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <utility>

#include "dialer/CommandLineNumber.h"
#include "dialer/KeyCodes.h"
#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"
#include "platform/LicenceFile.h"
#include "win32/BalloonHints.h"
#include "win32/ErrorGuard.h"
#include "win32/FormControl.h"
#include "win32/Label3D.h"
#include "win32/LedDisplay.h"
#include "win32/SingleInstance.h"
#include "win32/SpeedButton.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WindowClass.h"
#include "win32/form/UfrmMain.h"

namespace win32 {

namespace {

// Runs the dialer's main window: it turns clicks, keys and slider moves into calls on the
// number-entry object, and serves as the port through which the dialer shows text, reads the delay
// and keeps messages moving. Keys reach previewKey before they are dispatched, while other input
// arrives in onMessage. Handlers run inside Guarded, so a failure ends in an error box. A close
// requested while the dialer is running is only noted, and afterMessage carries it out later.
constexpr wchar_t kClassName[] = L"TfrmMain";
constexpr COLORREF kPaleYellow = RGB(255, 255, 128);
constexpr int kKeypadFirstId = 101;  // SpeedButton1 .. SpeedButton16
constexpr int kReDialId = 117, kMemoryId = 118, kClearId = 119, kDirectId = 120;
constexpr int kTrackBarId = 130;
constexpr int kTitleId = 143;
// The Settings item of the context menu, and of the system menu (whose own
// items need the low four bits clear).
constexpr UINT kSettingsItemId = 0x0210;

// The tab sets F2 apart in the menu's shortcut column. It is display text only; previewKey is what
// reacts to the key.
std::wstring SettingsItemText()
{
    return TrW("TfrmMain", "&Settings...") + L"\tF2";
}

// A negative height asks for that character height, without the internal leading a positive cell
// height would include. The caller owns the font; the destructor deletes all three.
HFONT MakeFont(int height, bool bold)
{
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       L"MS Sans Serif");
}

namespace ui = form::UfrmMain;

}  // namespace

// The order matters: the control classes are registered before createControls uses them, and the
// Memory dialog comes after the window that owns it. dial_ is declared before entry_ in the class,
// so it is built by the time entry_ receives it.
TfrmMain::TfrmMain(HINSTANCE instance, dialer::PlaySoundFn play, std::string programDir, std::string userSoundDir,
                   phonebook::MemoryFileLocation memoryFile)
    : LastNumber(dial_.LastNumber), instance_(instance),
      dial_(*this, std::move(play), std::move(programDir), {}, std::move(userSoundDir)), entry_(*this, dial_)
{
    RegisterLedDisplay(instance);
    RegisterLabel3D(instance);
    RegisterWindowClass(instance, {kClassName, ForwardToObject<TfrmMain>, 0, LoadIconW(instance, L"MAINICON")});

    font_ = MakeFont(-11, false);
    boldFont_ = MakeFont(-11, true);
    titleFont_ = MakeFont(-19, true);
    yellow_ = CreateSolidBrush(kPaleYellow);

    // With no sizing border and no maximize box the window keeps the size its form gives it.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const FormControl& form = ui::TfrmMain;
    // The form gives the client size, and AdjustWindowRect grows the rectangle outwards for
    // caption and borders. With 3-pixel borders a client width of 250 becomes left -3 and right
    // 253, so the outer width is 256.
    RECT frame{0, 0, form.width, form.height};
    AdjustWindowRect(&frame, style, FALSE);
    hwnd_ = CreateWindowExW(0, kClassName, CaptionOf(ui::kContext, form).c_str(), style, form.x, form.y,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    createControls();
    frmMem = std::make_unique<TfrmMem>(instance, hwnd_, std::move(memoryFile));
    // Where long-lived Windows tools keep theirs: the window's system menu.
    if (HMENU system = GetSystemMenu(hwnd_, FALSE)) {
        // GetSystemMenu with FALSE returns this window's own copy of the menu, so the added items
        // appear on no other window.
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(system, MF_STRING, kSettingsItemId, SettingsItemText().c_str());
    }
}

TfrmMain::~TfrmMain()
{
    // The dialog goes before the window that owns it.
    frmMem.reset();
    // WM_DESTROY clears hwnd_, so a window the user has already closed is not destroyed a second
    // time.
    if (hwnd_)
        DestroyWindow(hwnd_);
    // Deleted only after the window and its child controls, which draw with them, are gone.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(boldFont_), static_cast<HGDIOBJ>(titleFont_),
                      static_cast<HGDIOBJ>(yellow_)})
        DeleteObject(o);
}

// Needs hwnd_ and the fonts to exist already. The ids given here are the ones onMessage tells the
// controls apart by.
void TfrmMain::createControls()
{
    // Each control where the window's definition puts it, with its caption
    // (translated) from there too.
    auto child = [&](const wchar_t* cls, DWORD style, const FormControl& place, int id, HFONT font) {
        HWND c = CreateWindowExW(0, cls, CaptionOf(ui::kContext, place).c_str(), WS_CHILD | WS_VISIBLE | style, place.x,
                                 place.y, place.width, place.height, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    // The slider first: it is the one control that takes the focus.
    TrackBar =
        child(TRACKBAR_CLASSW, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, ui::TrackBar, kTrackBarId, font_);
    // The slider has 11 positions, 15 to 25; delaySteps returns the position as it stands.
    SendMessageW(TrackBar, TBM_SETRANGE, FALSE, MAKELPARAM(15, 25));
    SendMessageW(TrackBar, TBM_SETTICFREQ, 1, 0);
    SendMessageW(TrackBar, TBM_SETLINESIZE, 0, 2);
    SendMessageW(TrackBar, TBM_SETPAGESIZE, 0, 2);
    // Must match the starting value of lastTrackPosition_, or the first scroll message could be
    // misjudged as a change or as none.
    SendMessageW(TrackBar, TBM_SETPOS, TRUE, 18);

    lblDIR = child(L"STATIC", SS_CENTER | SS_NOTIFY, ui::lblDIR, 140, boldFont_);
    LED = child(L"TLEDLabel", 0, ui::LED, 141, font_);
    lblSpeed = child(L"STATIC", SS_LEFT | SS_NOTIFY, ui::lblSpeed, 142, boldFont_);
    // The keypad's SpeedButton1 to 16, row by row as dialer::kKeypad lists its keys.
    const FormControl* keypad[] = {&ui::SpeedButton1,  &ui::SpeedButton2,  &ui::SpeedButton3,  &ui::SpeedButton4,
                                   &ui::SpeedButton5,  &ui::SpeedButton6,  &ui::SpeedButton7,  &ui::SpeedButton8,
                                   &ui::SpeedButton9,  &ui::SpeedButton10, &ui::SpeedButton11, &ui::SpeedButton12,
                                   &ui::SpeedButton13, &ui::SpeedButton14, &ui::SpeedButton15, &ui::SpeedButton16};
    for (int i = 0; i < 16; ++i)
        SpeedButtons[i] = child(L"BUTTON", BS_PUSHBUTTON, *keypad[i], kKeypadFirstId + i, font_);
    SpeedButtons[16] = child(L"BUTTON", BS_PUSHBUTTON, ui::SpeedButton17, kReDialId, font_);
    // A slot is one below its button's number, whatever the order of creation: SpeedButton19 goes
    // into slot 18. All 20 slots must be filled before the loop below.
    SpeedButtons[18] = child(L"BUTTON", BS_PUSHBUTTON, ui::SpeedButton19, kClearId, font_);
    SpeedButtons[19] = child(L"BUTTON", BS_PUSHBUTTON, ui::SpeedButton20, kDirectId, font_);
    SpeedButtons[17] = child(L"BUTTON", BS_PUSHBUTTON, ui::SpeedButton18, kMemoryId, font_);
    for (HWND b : SpeedButtons)
        MakeSpeedButton(b, TrackBar);
    Label3D1 = child(L"TLabel3D", 0, ui::Label3D1, kTitleId, titleFont_);

    hints_ = std::make_unique<BalloonHints>(hwnd_);
    // The 16 keypad keys are left out, so hintOf finds no hint added here for them.
    const std::pair<HWND, const FormControl*> hinted[] = {{lblDIR, &ui::lblDIR},
                                                          {LED, &ui::LED},
                                                          {lblSpeed, &ui::lblSpeed},
                                                          {SpeedButtons[16], &ui::SpeedButton17},
                                                          {SpeedButtons[18], &ui::SpeedButton19},
                                                          {SpeedButtons[19], &ui::SpeedButton20},
                                                          {SpeedButtons[17], &ui::SpeedButton18},
                                                          {Label3D1, &ui::Label3D1},
                                                          {TrackBar, &ui::TrackBar}};
    for (const auto& [control, place] : hinted)
        hints_->add(control, TrW(ui::kContext, place->hint));
}

std::wstring TfrmMain::hintOf(HWND control) const
{
    // hints_ is null until createControls has made the other controls.
    return hints_ ? hints_->textOf(control) : std::wstring();
}

void TfrmMain::show()
{
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    // Paints at once instead of waiting for the message queue to run empty.
    UpdateWindow(hwnd_);
    SetFocus(TrackBar);
}

LRESULT TfrmMain::onMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        // Tested before the BN_CLICKED filter below, which would drop the title's STN_DBLCLK.
        if (id == kTitleId && HIWORD(wp) == STN_DBLCLK) {
            Label3D1DblClick();
            return 0;
        }
        if (HIWORD(wp) != BN_CLICKED)
            break;
        // The ids are consecutive, so id 105 gives index 4, which is SpeedButton5.
        if (id >= kKeypadFirstId && id < kKeypadFirstId + 16)
            SpeedButton1Click(id - kKeypadFirstId);
        else if (id == kReDialId)
            SpeedButton17Click();
        else if (id == kMemoryId)
            SpeedButton18Click();
        else if (id == kClearId)
            SpeedButton19Click();
        else if (id == kDirectId)
            SpeedButton20Click();
        return 0;
    }
    case WM_HSCROLL:
        // A slider can send several messages for one position, such as the closing one when the
        // key or mouse is released. Going from 18 to 19 calls TrackBarChange once; further
        // messages at 19 are ignored.
        if (reinterpret_cast<HWND>(lp) == TrackBar && delaySteps() != lastTrackPosition_) {
            // Stored before the call, so that a message handled during it does not report the same
            // position again.
            lastTrackPosition_ = delaySteps();
            TrackBarChange();
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        const HWND control = reinterpret_cast<HWND>(lp);
        if (control == lblDIR || control == lblSpeed) {
            SetBkColor(dc, kPaleYellow);
            SetTextColor(dc, RGB(0, 0, 0));
            // Windows fills the label's background with this brush but does not take it over; it
            // stays the window's to delete.
            return reinterpret_cast<LRESULT>(yellow_);
        }
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        // Frames for the display, x 8 to 241 and y 8 to 40, and below for the slider. These are
        // fixed numbers, so moving either control in its form definition means changing them here
        // too.
        RECT display{8, 8, 8 + 233, 8 + 32};
        DrawEdge(dc, &display, BDR_SUNKENOUTER, BF_RECT);
        RECT slider{8, 148, 8 + 233, 148 + 37};
        DrawEdge(dc, &slider, BDR_RAISEDINNER, BF_RECT);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        // Returning without DefWindowProcW matters, as its default is to give the focus to the
        // window itself.
        if (LOWORD(wp) != WA_INACTIVE)
            SetFocus(TrackBar);
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // Data under another tag is left to the default handling.
        if (data->dwData != kHandOverTag)
            break;
        if (IsIconic(hwnd_))
            ShowWindow(hwnd_, SW_RESTORE);
        SetForegroundWindow(hwnd_);
        // The sender read its command line already: what it hands over is
        // display text, taken only when the keypad could have typed it.
        if (data->cbData > 1 && data->cbData <= dialer::kMaxTelText + 1) {
            // cbData counts the terminating zero: "123" arrives as 4 bytes and becomes 3
            // characters. An empty text has a count of 1 and only brings the window forward. The
            // copy is needed because the sender's data is valid only during this message.
            const std::string text(static_cast<const char*>(data->lpData), data->cbData - 1);
            if (dialer::IsDisplayText(text))
                Guarded(hwnd_, [&] { dial_.handOver(text); });
        }
        // Reports the tag as recognised, even when the text was refused.
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        // Right click, or the menu key: the way to the settings, so the window itself stays as defined.
        POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The keyboard gives -1, -1 in place of a position, so the menu opens at a fixed point
        // inside the window.
        if (at.x == -1 && at.y == -1) {
            at = POINT{40, 40};
            ClientToScreen(hwnd_, &at);
        }
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kSettingsItemId, SettingsItemText().c_str());
        // TPM_RETURNCMD returns the chosen id instead of posting a WM_COMMAND, and 0 when the menu
        // is dismissed. The menu can thus be destroyed before the dialog opens.
        const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr));
        DestroyMenu(menu);
        if (chosen == kSettingsItemId)
            ShowSettings();
        return 0;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command itself, so they are masked off:
        // 0x0213 still matches 0x0210.
        if ((wp & 0xFFF0) == kSettingsItemId) {
            ShowSettings();
            return 0;
        }
        break;
    case WM_CLOSE: closeWindow(); return 0;
    case WM_DESTROY:
        // A null hwnd_ makes previewKey, closeWindow, afterMessage and the destructor leave the
        // dead window alone.
        hwnd_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Must run before TranslateMessage and DispatchMessageW. A true result means that the message is
// used up; otherwise the caller dispatches it, possibly with the character changed.
bool TfrmMain::previewKey(MSG& msg)
{
    // The Memory dialog is an owned window and not a child, so its keys pass through here
    // untouched.
    if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)))
        return false;
    if (msg.message == WM_KEYDOWN) {
        Guarded(hwnd_, [&] { entry_.FormKeyDown(int(msg.wParam)); });
        // F2 is no key of the dialer's.
        if (msg.wParam == dialer::vk::F2 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
            ShowSettings();
            return true;
        }
        return false;
    }
    // Only ASCII fits the single char handed to the dialer; other characters go straight to the
    // focused control.
    if (msg.message == WM_CHAR && msg.wParam < 0x80) {
        char key = char(msg.wParam);
        // A true result from FormKeyPress leads to the same handler as a click on the Memory
        // button.
        Guarded(hwnd_, [&] {
            if (entry_.FormKeyPress(key))
                entry_.SpeedButton18Click();
        });
        // A key set to zero counts as consumed.
        if (key == 0)
            return true;
        msg.wParam = WPARAM(static_cast<unsigned char>(key));
    }
    return false;
}

// Does nothing until setSettingsCommand has supplied a function.
void TfrmMain::ShowSettings()
{
    Guarded(hwnd_, [&] {
        if (showSettings_)
            showSettings_();
    });
}

// The message loop has to call this after a message, or a close noted by closeWindow would never
// take place.
void TfrmMain::afterMessage()
{
    if (closePending_ && !dial_.running() && hwnd_ != nullptr) {
        closePending_ = false;
        DestroyWindow(hwnd_);
    }
}

// The index counts from 0. Like the handlers below, this adds only the error guard; the work is
// done in entry_.
void TfrmMain::SpeedButton1Click(int keypadIndex)
{
    Guarded(hwnd_, [&] { entry_.SpeedButton1Click(std::size_t(keypadIndex)); });
}

void TfrmMain::SpeedButton17Click()
{
    Guarded(hwnd_, [&] { entry_.SpeedButton17Click(); });
}

void TfrmMain::SpeedButton18Click()
{
    Guarded(hwnd_, [&] { entry_.SpeedButton18Click(); });
}

void TfrmMain::SpeedButton19Click()
{
    Guarded(hwnd_, [&] { entry_.SpeedButton19Click(); });
}

void TfrmMain::SpeedButton20Click()
{
    Guarded(hwnd_, [&] { entry_.SpeedButton20Click(); });
}

void TfrmMain::Label3D1DblClick()
{
    // The title's hint promises an About box on a double-click.
    Guarded(hwnd_, [&] {
        std::string about = Tr("TfrmMain", "Kalvoro %1\n\nA touch-tone (DTMF) dialer: type or click a number and it is "
                                           "dialed as the tones of its keys.\n\nLicence: GPL-3.0-or-later (the GNU "
                                           "General Public License, version 3 or any later version). Its text: %2");
        // A mark is found wherever the translation puts it and replaced once; a translation that
        // lacks it is left as it is.
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", KALVORO_VERSION},
                                          std::pair<std::string, std::string>{"%2", platform::LicenceFile()}})
            if (const auto at = about.find(mark); at != std::string::npos)
                about.replace(at, mark.size(), value);
        MessageBoxW(hwnd_, Widen(about).c_str(), L"Kalvoro", MB_OK);
    });
}

void TfrmMain::TrackBarChange()
{
    Guarded(hwnd_, [&] { entry_.TrackBarChange(); });
}

void TfrmMain::showDisplay(const std::string& text)
{
    SetLedCaption(LED, text);
}

void TfrmMain::showDirectMode(bool on)
{
    SetWindowTextW(lblDIR, on ? L"DIR" : L"");
}

void TfrmMain::showSpeed(const std::string& caption)
{
    SetWindowTextW(lblSpeed, Widen(caption).c_str());
}

int TfrmMain::delaySteps() const
{
    return int(SendMessageW(TrackBar, TBM_GETPOS, 0, 0));
}

// SetLedCaption only marks the control for repainting. This paints it before returning, so the new
// state shows even if no messages are handled for a while.
void TfrmMain::redrawDisplay()
{
    RedrawWindow(LED, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Empties the queue without waiting for new messages, so clicks and keys can re-enter this
// window's handlers while the caller is still at work. It does not call afterMessage, so a noted
// close waits for a loop that does.
void TfrmMain::processMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again because the quit belongs to the outer loop, which would otherwise never
            // see it. The break is needed too, or this loop would keep fetching its own repost.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (previewKey(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Blocks until the Memory dialog closes; the result is empty unless an entry was picked.
std::optional<std::string> TfrmMain::pickFromMemory()
{
    return frmMem->pick();
}

void TfrmMain::closeWindow()
{
    // A pass under way runs to its end; the window closes after it.
    if (dial_.running()) {
        closePending_ = true;
        return;
    }
    // Already null when the window has been destroyed, so a late close does nothing.
    if (hwnd_ != nullptr)
        DestroyWindow(hwnd_);
}

}  // namespace win32
