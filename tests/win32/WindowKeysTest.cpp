// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows windows under Wine, driven by the messages a user's keys and
// clicks make: the delay slider's keys (one table with the Qt face), the item
// editor's number field taking pastes and typed keys as typing would, and the
// Memory dialog's word on a phone book moved out of the program's folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "presenters/NameOrder.h"
#include "tests/presenters/CrossFaceBook.h"
#include "tests/support/SliderKeyTable.h"
#include "win32/EditDialog.h"
#include "win32/MainWindow.h"
#include "win32/MemDialog.h"
#include "win32/Text.h"

namespace {

constexpr int kTrackBarId = 130, kSpeedLabelId = 142;  // as the main window numbers them
constexpr int kNumberFieldId = 21;                     // as the item editor numbers it

void InitControls()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

// Holds or lets go of a modifier as the keyboard state the controls read.
void HoldKey(int vk, bool down)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[vk] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// Runs the waiting messages the way the program's loop does: the main window
// previews every key first.
void RunMessages(win32::TfrmMain* window)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (window && window->previewKey(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (window)
            window->afterMessage();
    }
}

// A key pressed and let go at `target`, as the keyboard would send it.
void PressKey(HWND target, UINT vk, win32::TfrmMain* window = nullptr)
{
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
    RunMessages(window);
}

std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

TEST(Win32Slider, KeysMoveItAsATrackbarDoes)
{
    InitControls();
    win32::TfrmMain window(
        GetModuleHandleW(nullptr), [](const std::string&) {}, "", "");
    window.show();
    const HWND trackBar = GetDlgItem(window.handle(), kTrackBarId);
    const HWND lblSpeed = GetDlgItem(window.handle(), kSpeedLabelId);
    ASSERT_NE(trackBar, nullptr);
    ASSERT_NE(lblSpeed, nullptr);
    using testsupport::SliderKey;
    const auto vk = [](SliderKey key) -> UINT {
        switch (key) {
        case SliderKey::Left: return VK_LEFT;
        case SliderKey::Right: return VK_RIGHT;
        case SliderKey::Up: return VK_UP;
        case SliderKey::Down: return VK_DOWN;
        case SliderKey::PageUp: return VK_PRIOR;
        case SliderKey::PageDown: return VK_NEXT;
        }
        return 0;
    };
    for (const testsupport::SliderKeyRow& row : testsupport::kSliderKeyRows) {
        SCOPED_TRACE(row.what);
        SendMessageW(trackBar, TBM_SETPOS, TRUE, 18);
        for (int i = 0; i < row.presses; ++i)
            PressKey(trackBar, vk(row.key), &window);
        EXPECT_EQ(SendMessageW(trackBar, TBM_GETPOS, 0, 0), row.position);
        EXPECT_EQ(TextOf(lblSpeed), std::to_wstring(row.position) + L"ms");
    }
}

void SetClipboard(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(data, nullptr);
    std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

struct PasteRow {
    const char* what;
    const char* start;
    int cursor;
    int selectionLength;
    const wchar_t* clipboard;
    const char* left;
};

// The same pastes as the Qt face's: what is left is what typing would leave.
TEST(Win32Editor, PasteLeavesWhatTypingWould)
{
    InitControls();
    win32::TfrmEdit edit(GetModuleHandleW(nullptr), nullptr);
    const HWND edtNumber = GetDlgItem(edit.handle(), kNumberFieldId);
    ASSERT_NE(edtNumber, nullptr);
    const PasteRow rows[] = {
        {"separators and lower case dropped", "", 0, 0, L"12-ab", "12"},
        {"a number as written", "", 0, 0, L"+420 (602) 123-456", "42060212"},
        {"keys kept in order, filtered before the limit", "", 0, 0, L"1x2y#z*A-B-C-D", "12#*ABCD"},
        {"line ends, tabs and other scripts dropped", "9", 1, 0, L"1\t2\r\n\u010c3", "9123"},
        {"into the middle, up to the room left", "1234", 2, 0, L"5-6-7-8-9", "12567834"},
        {"over a selection", "12345", 1, 3, L"a9b", "195"},
        {"nothing a key would type leaves the selection", "12345", 1, 3, L"xyz", "12345"},
        {"a full field takes nothing", "12345678", 8, 0, L"9", "12345678"},
        {"a long stored number takes nothing", "123456789012", 12, 0, L"9", "123456789012"},
        {"a long stored number wholly replaced keeps eight", "123456789012", 0, 12, L"98765432109", "98765432"},
    };
    struct Way {
        const char* name;
        void (*paste)(HWND);
    };
    const Way ways[] = {
        // Ctrl+V: the key's character, 0x16, with Ctrl held.
        {"Ctrl+V",
         [](HWND field) {
             HoldKey(VK_CONTROL, true);
             PostMessageW(field, WM_KEYDOWN, 'V', 1);
             RunMessages(nullptr);
             HoldKey(VK_CONTROL, false);
         }},
        {"Shift+Insert",
         [](HWND field) {
             HoldKey(VK_SHIFT, true);
             PressKey(field, VK_INSERT);
             HoldKey(VK_SHIFT, false);
         }},
        // The context menu's Paste sends the field WM_PASTE.
        {"context menu", [](HWND field) { SendMessageW(field, WM_PASTE, 0, 0); }},
    };
    for (const Way& way : ways) {
        for (const PasteRow& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ": " + row.what);
            edit.fill("Petr", row.start);
            SendMessageW(edtNumber, EM_SETSEL, row.cursor, row.cursor + row.selectionLength);
            SetClipboard(row.clipboard);
            way.paste(edtNumber);
            EXPECT_EQ(edit.number(), row.left);
        }
    }
}

struct TypingRow {
    const char* what;
    const char* start;
    int selectionStart;
    int selectionEnd;  // -1: to the end
    const char* typed;
    const char* left;
};

TEST(Win32Editor, TypingNeverMakesTheNumberLongerThanEightKeys)
{
    InitControls();
    win32::TfrmEdit edit(GetModuleHandleW(nullptr), nullptr);
    const HWND edtNumber = GetDlgItem(edit.handle(), kNumberFieldId);
    ASSERT_NE(edtNumber, nullptr);
    const TypingRow rows[] = {
        {"filtered as typed", "", 0, 0, "12aB#5", "12B#5"},
        {"the ninth key refused", "12345678", 8, 8, "9", "12345678"},
        {"a long stored number wholly selected and retyped keeps eight", "123456789012", 0, -1, "987654321098",
         "98765432"},
        {"a long stored number takes no key, not even over a selection", "123456789012", 4, 5, "0", "123456789012"},
        {"a long stored number cut to seven takes one more", "123456789012", 7, -1, "99", "12345679"},
    };
    for (const TypingRow& row : rows) {
        SCOPED_TRACE(row.what);
        edit.fill("Petr", row.start);
        SendMessageW(edtNumber, EM_SETSEL, row.selectionStart, row.selectionEnd);
        for (const char* c = row.typed; *c; ++c)
            PostMessageW(edtNumber, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        RunMessages(nullptr);
        EXPECT_EQ(edit.number(), row.left);
    }
}

// Steps run one per tick of a timer, inside whichever modal loop holds the
// thread at the time, as the Qt tests' scripts do.
std::vector<std::function<void()>> steps;
std::size_t nextStep = 0;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size())
        steps[nextStep++]();
}

// The texts of a message box's static controls, one after the other.
std::wstring BoxText(HWND box)
{
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM out) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (std::wstring(cls) == L"Static")
                *reinterpret_cast<std::wstring*>(out) += TextOf(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

TEST(Win32Memory, FirstStoreOfAMovedPhoneBookSaysWhereItLives)
{
    InitControls();
    const auto dir =
        std::filesystem::temp_directory_path() / ("kalvoro-moved-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string moved = (dir / "data" / "Kalvoro.mem").string();
    win32::TfrmMem mem(GetModuleHandleW(nullptr), nullptr, {moved, (dir / "Kalvoro.mem").string(), true});
    std::vector<std::wstring> told;
    for (const wchar_t* name : {L"Anna", L"Petr"}) {
        // In the editor's loop: a name, a number, Ok.
        steps.push_back([name] {
            const HWND edit = FindWindowW(L"TfrmEdit", nullptr);
            ASSERT_NE(edit, nullptr);
            SetWindowTextW(GetDlgItem(edit, 20), name);
            SetWindowTextW(GetDlgItem(edit, 21), L"1");
            SendMessageW(edit, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(edit, IDOK)));
        });
        // In the box's loop, if the store showed one.
        steps.push_back([&told] {
            if (const HWND box = FindWindowW(L"#32770", L"Kalvoro")) {
                told.push_back(BoxText(box));
                SendMessageW(box, WM_COMMAND, IDOK, 0);
            }
        });
    }
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, RunStep);
    mem.SpeedButton1Click();
    mem.SpeedButton1Click();
    // The last look for a box, after the last store.
    for (int i = 0; i < 20 && nextStep < steps.size(); ++i) {
        Sleep(50);
        RunMessages(nullptr);
    }
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], L"The program's folder cannot be written to, so the phone book is now kept here: " +
                           std::filesystem::path(moved).wstring());
    std::string bytes;
    if (FILE* f = _wfopen(std::filesystem::path(moved).c_str(), L"rb")) {
        char buffer[256];
        bytes.assign(buffer, std::fread(buffer, 1, sizeof(buffer), f));
        std::fclose(f);
    }
    EXPECT_EQ(bytes, "[Memory]\r\nAnna=1\r\nPetr=1\r\n");
    std::filesystem::remove_all(dir);
}

// A fresh folder of this test's own, removed at the end.
struct TestFolder {
    std::filesystem::path path;
    explicit TestFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + std::to_string(GetCurrentProcessId())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder() { std::filesystem::remove_all(path); }
};

void WriteBook(const std::filesystem::path& file, const std::vector<std::string>& names, const char* number)
{
    std::string bytes = "[Memory]\r\n";
    for (const std::string& name : names)
        bytes += name + "=" + number + "\r\n";
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<std::string> ListedNames(HWND list)
{
    std::vector<std::string> names;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
        names.push_back(win32::Narrow(text));
    }
    return names;
}

// The list shows the core's order for the session's locale, not one of its own.
TEST(Win32Memory, ListShowsTheCoresOrderWithTheFirstSelected)
{
    InitControls();
    const TestFolder dir("kalvoro-order-");
    const auto file = dir.path / "Kalvoro.mem";
    WriteBook(file, crossface::BookNames(), "1");
    win32::TfrmMem mem(GetModuleHandleW(nullptr), nullptr, {win32::Narrow(file.wstring()), {}, false});
    mem.ReloadList();
    const HWND list = GetDlgItem(mem.handle(), 10);
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
    const bool czech = presenters::CollationFor(win32::Narrow(locale)) == presenters::Collation::Czech;
    EXPECT_EQ(ListedNames(list), czech ? crossface::CzechOrder() : crossface::NeutralOrder());
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
}

// MEMORY on the main window: the name picked with Enter puts its number in the
// display and it is dialed; Escape leaves the display as it was.
TEST(Win32MainWindow, MemoryPickIsShownAndDialed)
{
    InitControls();
    const TestFolder dir("kalvoro-pick-");
    const auto file = dir.path / "Kalvoro.mem";
    WriteBook(file, {"Petr"}, "12");
    std::vector<std::string> played;
    win32::TfrmMain window(GetModuleHandleW(nullptr),
                           [&](const std::string& path) { played.push_back(path.substr(path.size() - 5)); }, "", "",
                           {win32::Narrow(file.wstring()), {}, false});
    window.show();
    window.setDisplayText("9");
    for (const UINT key : {UINT(VK_ESCAPE), UINT(VK_RETURN)}) {
        steps.clear();
        nextStep = 0;
        steps.push_back([key] {
            const HWND mem = FindWindowW(L"TfrmMem", nullptr);
            ASSERT_NE(mem, nullptr);
            const HWND list = GetDlgItem(mem, 10);
            PostMessageW(list, WM_KEYDOWN, key, 1);
            PostMessageW(list, WM_KEYUP, key, 0xC0000001);
        });
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, RunStep);
        window.SpeedButton18Click();
        KillTimer(nullptr, timer);
        EXPECT_EQ(nextStep, steps.size());
        if (key == VK_ESCAPE) {
            EXPECT_TRUE(played.empty());
            EXPECT_EQ(window.displayText(), "9");
        }
    }
    EXPECT_EQ(played, (std::vector<std::string>{"1.wav", "2.wav"}));
    EXPECT_EQ(window.LastNumber, "12");
    EXPECT_EQ(window.displayText(), "");
}

}  // namespace
