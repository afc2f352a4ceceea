// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows windows' geometry under Wine, control by control as the Qt
// windows' tests check theirs (tests/mainwindow, tests/dialogs): each window's
// title and client size, each control's place and size in the client area,
// its caption and its balloon hint. The numbers are the window definitions'
// (forms/*.ui), written out here so the generated layout is checked too.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "win32/EditDialog.h"
#include "win32/MainWindow.h"
#include "win32/MemDialog.h"

namespace {

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

// A control's place and size in its window's client area.
Rect PlaceOf(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

Rect ClientOf(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {0, 0, int(r.right), int(r.bottom)};
}

std::string Utf8(const std::wstring& text)
{
    std::string out(std::size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), int(out.size()), nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return Utf8(text);
}

void InitControls()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

struct ControlRow {
    const char* name;
    int id;  // as the window numbers its controls
    Rect place;
    const char* text;  // caption; nullptr where the control shows none of its own
    const char* hint;
};

// The Qt main window test's rows. Panel1, Bevel1 and Bevel2 are drawn by the
// window itself here, not controls of their own.
TEST(Win32Geometry, MainWindowEveryControlAtItsPlaceWithItsTexts)
{
    InitControls();
    win32::TfrmMain window(
        GetModuleHandleW(nullptr), [](const std::string&) {}, "", "");
    window.show();
    EXPECT_EQ(TextOf(window.handle()), "Kalvoro");
    EXPECT_EQ(ClientOf(window.handle()), (Rect{0, 0, 256, 193}));
    const ControlRow rows[] = {
        {"lblDIR", 140, {9, 9, 33, 20}, "", "Direct ON / OFF"},
        {"LED", 141, {42, 9, 198, 20}, nullptr, "Number to dial"},
        {"lblSpeed", 142, {9, 26, 231, 13}, "18ms", "Delay"},
        {"SpeedButton1", 101, {8, 48, 25, 25}, "1", ""},
        {"SpeedButton2", 102, {32, 48, 25, 25}, "2", ""},
        {"SpeedButton3", 103, {56, 48, 25, 25}, "3", ""},
        {"SpeedButton4", 104, {80, 48, 25, 25}, "A", ""},
        {"SpeedButton5", 105, {8, 72, 25, 25}, "4", ""},
        {"SpeedButton6", 106, {32, 72, 25, 25}, "5", ""},
        {"SpeedButton7", 107, {56, 72, 25, 25}, "6", ""},
        {"SpeedButton8", 108, {80, 72, 25, 25}, "B", ""},
        {"SpeedButton9", 109, {8, 96, 25, 25}, "7", ""},
        {"SpeedButton10", 110, {32, 96, 25, 25}, "8", ""},
        {"SpeedButton11", 111, {56, 96, 25, 25}, "9", ""},
        {"SpeedButton12", 112, {80, 96, 25, 25}, "C", ""},
        {"SpeedButton13", 113, {8, 120, 25, 25}, "*", ""},
        {"SpeedButton14", 114, {32, 120, 25, 25}, "0", ""},
        {"SpeedButton15", 115, {56, 120, 25, 25}, "#", ""},
        {"SpeedButton16", 116, {80, 120, 25, 25}, "D", ""},
        {"SpeedButton17", 117, {112, 48, 65, 25}, "RE/DIAL", "Dial / Redial"},
        {"SpeedButton19", 119, {176, 48, 65, 25}, "CLEAR", "Clear display"},
        {"SpeedButton20", 120, {112, 72, 65, 25}, "DIRECT", "Dial directly from keyboard"},
        {"SpeedButton18", 118, {176, 72, 65, 25}, "MEMORY", "Dial from Memory"},
        {"Label3D1", 143, {116, 112, 118, 24}, "Kalvoro", "Double click for the About"},
        {"TrackBar", 130, {12, 152, 225, 29}, nullptr, "Delay between tones"},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        const HWND control = GetDlgItem(window.handle(), row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(PlaceOf(control), row.place);
        if (row.text)
            EXPECT_EQ(TextOf(control), row.text);
        EXPECT_EQ(Utf8(window.hintOf(control)), row.hint);
    }
}

TEST(Win32Geometry, MemoryDialogAndItemEditorAtTheirPlaces)
{
    InitControls();
    const std::filesystem::path book = std::filesystem::temp_directory_path() / "kalvoro-geometry.mem";
    win32::TfrmMem mem(GetModuleHandleW(nullptr), nullptr, {book.string(), {}});
    EXPECT_EQ(TextOf(mem.handle()), "Memory");
    EXPECT_EQ(ClientOf(mem.handle()), (Rect{0, 0, 209, 294}));
    RECT frame{};
    GetWindowRect(mem.handle(), &frame);
    EXPECT_EQ(frame.left, 231);
    EXPECT_EQ(frame.top, 108);
    const ControlRow memRows[] = {
        {"ListBox", 10, {4, 4, 201, 251}, nullptr, ""},
        {"SpeedButton1", 11, {8, 260, 30, 30}, "Add", ""},
        {"SpeedButton3", 13, {40, 260, 30, 30}, "Edit", ""},
        {"SpeedButton2", 12, {72, 260, 30, 30}, "Delete", ""},
    };
    for (const ControlRow& row : memRows) {
        SCOPED_TRACE(row.name);
        const HWND control = GetDlgItem(mem.handle(), row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(PlaceOf(control), row.place);
        if (row.text)
            EXPECT_EQ(TextOf(control), row.text);
    }

    win32::TfrmEdit edit(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(TextOf(edit.handle()), "Memory item");
    EXPECT_EQ(ClientOf(edit.handle()), (Rect{0, 0, 330, 69}));
    GetWindowRect(edit.handle(), &frame);
    EXPECT_EQ(frame.left, 220);
    EXPECT_EQ(frame.top, 127);
    const ControlRow editRows[] = {
        {"edtQRA", 20, {76, 8, 245, 21}, "", ""},
        {"edtNumber", 21, {76, 36, 77, 21}, "", ""},
        {"btnOk", 1, {164, 36, 75, 25}, "O&k", ""},
        {"btnCancel", 2, {244, 36, 75, 25}, "Cancel", ""},
    };
    for (const ControlRow& row : editRows) {
        SCOPED_TRACE(row.name);
        const HWND control = GetDlgItem(edit.handle(), row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(PlaceOf(control), row.place);
        EXPECT_EQ(TextOf(control), row.text);
    }
    // The captions keep their places and are never cut, whatever font stands
    // in: each is as wide as its text at least, and ends before the fields.
    const struct {
        int id;
        const char* text;
        int x, y;
    } captions[] = {{10, "QRA", 8, 12}, {11, "Number", 8, 40}};
    for (const auto& c : captions) {
        SCOPED_TRACE(c.text);
        const HWND label = GetDlgItem(edit.handle(), c.id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(TextOf(label), c.text);
        const Rect place = PlaceOf(label);
        EXPECT_EQ(place.x, c.x);
        EXPECT_EQ(place.y, c.y);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32A(dc, c.text, int(std::char_traits<char>::length(c.text)), &extent);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        EXPECT_GE(place.width, extent.cx);
        EXPECT_LE(place.x + place.width, 76);
    }
}

}  // namespace
