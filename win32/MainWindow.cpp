// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MainWindow.h"

#include <commctrl.h>

#include <string>

#include "dialer/CommandLineNumber.h"
#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"
#include "win32/BalloonHints.h"
#include "win32/ErrorGuard.h"
#include "win32/Label3D.h"
#include "win32/LedDisplay.h"
#include "win32/SingleInstance.h"
#include "win32/SpeedButton.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WindowClass.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"TfrmMain";
constexpr COLORREF kPaleYellow = RGB(255, 255, 128);
constexpr int kClientWidth = 256;
constexpr int kClientHeight = 193;
constexpr int kKeypadFirstId = 101;  // SpeedButton1 .. SpeedButton16
constexpr int kReDialId = 117, kMemoryId = 118, kClearId = 119, kDirectId = 120;
constexpr int kTrackBarId = 130;
constexpr int kTitleId = 143;

HFONT MakeFont(int height, bool bold)
{
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                       L"MS Sans Serif");
}

}  // namespace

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

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    hwnd_ = CreateWindowExW(0, kClassName, L"Kalvoro", style, 254, 438, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
    createControls();
    frmMem = std::make_unique<TfrmMem>(instance, hwnd_, std::move(memoryFile));
}

TfrmMain::~TfrmMain()
{
    // The dialog goes before the window that owns it.
    frmMem.reset();
    if (hwnd_)
        DestroyWindow(hwnd_);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(boldFont_), static_cast<HGDIOBJ>(titleFont_),
                      static_cast<HGDIOBJ>(yellow_)})
        DeleteObject(o);
}

void TfrmMain::createControls()
{
    auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
                     HFONT font) {
        HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return c;
    };
    // The slider first: it is the one control that takes the focus.
    TrackBar = child(TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, 12, 152, 225, 29,
                     kTrackBarId, font_);
    SendMessageW(TrackBar, TBM_SETRANGE, FALSE, MAKELPARAM(15, 25));
    SendMessageW(TrackBar, TBM_SETTICFREQ, 1, 0);
    SendMessageW(TrackBar, TBM_SETLINESIZE, 0, 2);
    SendMessageW(TrackBar, TBM_SETPAGESIZE, 0, 2);
    SendMessageW(TrackBar, TBM_SETPOS, TRUE, 18);

    lblDIR = child(L"STATIC", L"", SS_CENTER | SS_NOTIFY, 9, 9, 33, 20, 140, boldFont_);
    LED = child(L"TLEDLabel", L"", 0, 42, 9, 198, 20, 141, font_);
    lblSpeed = child(L"STATIC", L"18ms", SS_LEFT | SS_NOTIFY, 9, 26, 231, 13, 142, boldFont_);
    for (int i = 0; i < 16; ++i) {
        const wchar_t caption[2] = {wchar_t(dialer::kKeypad[std::size_t(i)].caption), 0};
        SpeedButtons[i] = child(L"BUTTON", caption, BS_PUSHBUTTON, 8 + (i % 4) * 24, 48 + (i / 4) * 24, 25, 25,
                                kKeypadFirstId + i, font_);
    }
    SpeedButtons[16] =
        child(L"BUTTON", TrW("TfrmMain", "RE/DIAL").c_str(), BS_PUSHBUTTON, 112, 48, 65, 25, kReDialId, font_);
    SpeedButtons[18] =
        child(L"BUTTON", TrW("TfrmMain", "CLEAR").c_str(), BS_PUSHBUTTON, 176, 48, 65, 25, kClearId, font_);
    SpeedButtons[19] =
        child(L"BUTTON", TrW("TfrmMain", "DIRECT").c_str(), BS_PUSHBUTTON, 112, 72, 65, 25, kDirectId, font_);
    SpeedButtons[17] =
        child(L"BUTTON", TrW("TfrmMain", "MEMORY").c_str(), BS_PUSHBUTTON, 176, 72, 65, 25, kMemoryId, font_);
    for (HWND b : SpeedButtons)
        MakeSpeedButton(b, TrackBar);
    Label3D1 = child(L"TLabel3D", L"Kalvoro", 0, 116, 112, 118, 24, kTitleId, titleFont_);

    hints_ = std::make_unique<BalloonHints>(hwnd_);
    hints_->add(lblDIR, TrW("TfrmMain", "Direct ON / OFF"));
    hints_->add(LED, TrW("TfrmMain", "Number to dial"));
    hints_->add(lblSpeed, TrW("TfrmMain", "Delay"));
    hints_->add(SpeedButtons[16], TrW("TfrmMain", "Dial / Redial"));
    hints_->add(SpeedButtons[18], TrW("TfrmMain", "Clear display"));
    hints_->add(SpeedButtons[19], TrW("TfrmMain", "Dial directly from keyboard"));
    hints_->add(SpeedButtons[17], TrW("TfrmMain", "Dial from Memory"));
    hints_->add(Label3D1, TrW("TfrmMain", "Double click for the About"));
    hints_->add(TrackBar, TrW("TfrmMain", "Delay between tones"));
}

void TfrmMain::show()
{
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetFocus(TrackBar);
}

LRESULT TfrmMain::onMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (id == kTitleId && HIWORD(wp) == STN_DBLCLK) {
            Label3D1DblClick();
            return 0;
        }
        if (HIWORD(wp) != BN_CLICKED)
            break;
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
        if (reinterpret_cast<HWND>(lp) == TrackBar && delaySteps() != lastTrackPosition_) {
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
            return reinterpret_cast<LRESULT>(yellow_);
        }
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT display{8, 8, 8 + 233, 8 + 32};
        DrawEdge(dc, &display, BDR_SUNKENOUTER, BF_RECT);
        RECT slider{8, 148, 8 + 233, 148 + 37};
        DrawEdge(dc, &slider, BDR_RAISEDINNER, BF_RECT);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE)
            SetFocus(TrackBar);
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (data->dwData != kHandOverTag)
            break;
        if (IsIconic(hwnd_))
            ShowWindow(hwnd_, SW_RESTORE);
        SetForegroundWindow(hwnd_);
        // The sender read its command line already: what it hands over is
        // display text, taken only when the keypad could have typed it.
        if (data->cbData > 1 && data->cbData <= dialer::kMaxTelText + 1) {
            const std::string text(static_cast<const char*>(data->lpData), data->cbData - 1);
            if (dialer::IsDisplayText(text))
                Guarded(hwnd_, [&] { dial_.handOver(text); });
        }
        return TRUE;
    }
    case WM_CLOSE: closeWindow(); return 0;
    case WM_DESTROY:
        hwnd_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool TfrmMain::previewKey(MSG& msg)
{
    if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)))
        return false;
    if (msg.message == WM_KEYDOWN) {
        Guarded(hwnd_, [&] { entry_.FormKeyDown(int(msg.wParam)); });
        return false;
    }
    if (msg.message == WM_CHAR && msg.wParam < 0x80) {
        char key = char(msg.wParam);
        Guarded(hwnd_, [&] {
            if (entry_.FormKeyPress(key))
                entry_.SpeedButton18Click();
        });
        if (key == 0)
            return true;
        msg.wParam = WPARAM(static_cast<unsigned char>(key));
    }
    return false;
}

void TfrmMain::afterMessage()
{
    if (closePending_ && !dial_.running() && hwnd_ != nullptr) {
        closePending_ = false;
        DestroyWindow(hwnd_);
    }
}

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
        const std::wstring about = TrW(
            "TfrmMain",
            "Kalvoro\n\nA touch-tone (DTMF) dialer: type or click a number and it is dialed as the tones of its keys.");
        MessageBoxW(hwnd_, about.c_str(), L"Kalvoro", MB_OK);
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

void TfrmMain::redrawDisplay()
{
    RedrawWindow(LED, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TfrmMain::processMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (previewKey(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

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
    if (hwnd_ != nullptr)
        DestroyWindow(hwnd_);
}

}  // namespace win32
