// SPDX-License-Identifier: GPL-3.0-or-later
// Reads back what a running kalvoro.exe shows, from another program in the
// same Wine session, for the window tests: only what any program may ask of
// another's windows (texts, places, list state, the focus of its thread).
// Prints one line; exits 1 when the window asked about is not there.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string ClassOf(HWND window)
{
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return Narrow(name);
}

std::string TextOf(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Narrow(text);
}

HWND Child(HWND parent, const wchar_t* className, int id = -1)
{
    for (HWND c = FindWindowExW(parent, nullptr, className, nullptr); c;
         c = FindWindowExW(parent, c, className, nullptr))
        if (id < 0 || GetDlgCtrlID(c) == id)
            return c;
    return nullptr;
}

// The control that has the keyboard focus in the thread of window.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

std::string Describe(HWND focus, HWND expected, const char* name)
{
    if (focus == expected)
        return name;
    return focus ? ClassOf(focus) + "'" + TextOf(focus) + "'" : std::string("none");
}

// The screen's pixels in r, row by row, as 0xRRGGBB.
std::vector<unsigned> ScreenPixels(const RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<unsigned> pixels;
    if (w <= 0 || h <= 0)
        return pixels;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* data = static_cast<const unsigned*>(bits);
    pixels.assign(data, data + std::size_t(w) * std::size_t(h));
    for (unsigned& p : pixels)
        p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

int Red(unsigned p)
{
    return int(p >> 16 & 0xFF);
}
int Green(unsigned p)
{
    return int(p >> 8 & 0xFF);
}
int Blue(unsigned p)
{
    return int(p & 0xFF);
}

template <class Test>
int Count(const std::vector<unsigned>& pixels, Test test)
{
    int n = 0;
    for (const unsigned p : pixels)
        n += test(p) ? 1 : 0;
    return n;
}

// A visible top-level window of the program's process that is none of its
// three windows nor a message box: the hint on show, whatever draws it.
HWND HintOnShow(DWORD process)
{
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        const std::string name = ClassOf(w);
        if (owner == process && IsWindowVisible(w) && name != "TfrmMain" && name != "TfrmMem" && name != "TfrmEdit" &&
            name != "#32770")
            return w;
    }
    return nullptr;
}

int Missing(const char* what)
{
    std::printf("no %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"display") {
        // The LED display's text: what the user sees and what is dialed.
        HWND main = FindWindowW(L"TfrmMain", nullptr);
        HWND led = main ? Child(main, L"TLEDLabel") : nullptr;
        if (!led)
            return Missing("display");
        std::printf("display='%s'\n", TextOf(led).c_str());
        return 0;
    }
    if (command == L"memory") {
        // The Memory list: its outer size, the whole lines it shows, the
        // selected row and whether it holds the keyboard focus.
        HWND mem = FindWindowW(L"TfrmMem", nullptr);
        HWND list = mem ? Child(mem, L"ListBox") : nullptr;
        if (!list || !IsWindowVisible(mem))
            return Missing("Memory list");
        RECT outer{}, inner{};
        GetWindowRect(list, &outer);
        GetClientRect(list, &inner);
        const auto itemHeight = LONG(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        std::printf("size=%ldx%ld item=%ld lines=%ld rest=%ld selected=%ld focus=%s\n", outer.right - outer.left,
                    outer.bottom - outer.top, itemHeight, itemHeight > 0 ? inner.bottom / itemHeight : 0,
                    itemHeight > 0 ? inner.bottom % itemHeight : 0, LONG(SendMessageW(list, LB_GETCURSEL, 0, 0)),
                    Describe(FocusOf(mem), list, "list").c_str());
        return 0;
    }
    if (command == L"editor") {
        // The item editor's Ok and Cancel: their places on the screen, for a
        // look at what they show.
        HWND edit = FindWindowW(L"TfrmEdit", nullptr);
        HWND ok = edit ? Child(edit, L"Button", IDOK) : nullptr;
        HWND cancel = edit ? Child(edit, L"Button", IDCANCEL) : nullptr;
        if (!ok || !cancel || !IsWindowVisible(edit))
            return Missing("item editor");
        RECT a{}, b{};
        GetWindowRect(ok, &a);
        GetWindowRect(cancel, &b);
        // What they show, counted off the screen: green and red pixels.
        const auto green = [](unsigned p) { return Green(p) >= 100 && Red(p) < 90 && Blue(p) < 90; };
        const auto red = [](unsigned p) { return Red(p) >= 150 && Green(p) < 90 && Blue(p) < 90; };
        std::printf("ok=%ld,%ld,%ld,%ld cancel=%ld,%ld,%ld,%ld ok_green=%d cancel_red=%d\n", a.left, a.top,
                    a.right - a.left, a.bottom - a.top, b.left, b.top, b.right - b.left, b.bottom - b.top,
                    Count(ScreenPixels(a), green), Count(ScreenPixels(b), red));
        return 0;
    }
    if (command == L"hint") {
        // The hint on show: its place and size against the pointer's, the
        // colour inside its left edge against the system's tooltip colour,
        // and along its foot, where it lies over the main window, how many
        // pixels are dark beside a light one: a stippled shadow's pattern.
        HWND main = FindWindowW(L"TfrmMain", nullptr);
        if (!main)
            return Missing("main window");
        DWORD process = 0;
        GetWindowThreadProcessId(main, &process);
        HWND tip = HintOnShow(process);
        if (!tip)
            return Missing("hint on show");
        RECT r{};
        GetWindowRect(tip, &r);
        POINT pointer{};
        GetCursorPos(&pointer);
        const int middle = (r.top + r.bottom) / 2;
        const std::vector<unsigned> inside = ScreenPixels(RECT{r.left + 3, middle, r.left + 4, middle + 1});
        RECT face{};
        GetWindowRect(main, &face);
        const RECT strip{r.left + 16, r.bottom - 6, std::min(r.right - 16, face.right - 4), r.bottom - 1};
        const std::vector<unsigned> foot = ScreenPixels(strip);
        const auto dark = [](unsigned p) { return Red(p) + Green(p) + Blue(p) < 3 * 64; };
        const int width = std::max(1L, strip.right - strip.left);
        int stippled = 0;
        for (std::size_t i = 0; i + 1 < foot.size(); ++i)
            stippled += (int(i % std::size_t(width)) + 1 < width && dark(foot[i]) && !dark(foot[i + 1])) ? 1 : 0;
        const COLORREF infobk = GetSysColor(COLOR_INFOBK);
        std::printf("hint=%ld,%ld,%ld,%ld pointer=%ld,%ld back=%06x infobk=%02x%02x%02x shadow=%d\n", r.left, r.top,
                    r.right - r.left, r.bottom - r.top, pointer.x, pointer.y, inside.empty() ? 0u : inside.front(),
                    GetRValue(infobk), GetGValue(infobk), GetBValue(infobk),
                    foot.empty() ? 0 : int(100 * stippled / int(foot.size())));
        return 0;
    }
    if (command == L"about") {
        // The About box over the main window: its text, on one line.
        HWND main = FindWindowW(L"TfrmMain", nullptr);
        HWND box = nullptr;
        for (HWND w = FindWindowW(L"#32770", nullptr); w; w = FindWindowExW(nullptr, w, L"#32770", nullptr))
            if (GetWindow(w, GW_OWNER) == main && IsWindowVisible(w))
                box = w;
        HWND text = box ? GetDlgItem(box, 0xFFFF) : nullptr;
        if (!main || !text)
            return Missing("About box");
        std::string said = TextOf(text);
        std::replace(said.begin(), said.end(), '\n', '|');
        said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());
        std::printf("about=%s\n", said.c_str());
        return 0;
    }
    std::printf("usage: window_probe display|memory|editor|hint|about\n");
    return 2;
}
