// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Memory dialog's list as a user sees it, for the cross-face
// test: the dialog is given the phone book FILE and writes the names its list
// shows, one a line (UTF-8), to OUT.
// With PICTURE, the dialog as drawn is saved there too (BMP), to look at.
// Usage: memory_list_probe.exe FILE OUT [PICTURE]
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "win32/MemDialog.h"
#include "win32/Text.h"

namespace {

// The window as drawn, as a 24-bit BMP file.
bool SavePicture(HWND window, const wchar_t* path)
{
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    // Drawn by the system's own messages first, then copied off the screen.
    for (int i = 0; i < 30; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(dc, old);
    BITMAPINFOHEADER info{sizeof(info), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const DWORD stride = DWORD((w * 3 + 3) & ~3);
    std::string pixels(std::size_t(stride) * std::size_t(h), '\0');
    GetDIBits(dc, bitmap, 0, UINT(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(info) + pixels.size()), 0, 0,
                          DWORD(sizeof(BITMAPFILEHEADER) + sizeof(info))};
    FILE* out = _wfopen(path, L"wb");
    if (out == nullptr)
        return false;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info, sizeof(info), 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    return std::fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3 && argc != 4)
        return 2;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    win32::TfrmMem mem(GetModuleHandleW(nullptr), nullptr, {win32::Narrow(argv[1]), {}, false});
    mem.ReloadList();
    const HWND list = GetDlgItem(mem.handle(), 10);  // as the dialog numbers its list
    FILE* out = _wfopen(argv[2], L"wb");
    if (list == nullptr || out == nullptr)
        return 1;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
        const std::string line = win32::Narrow(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return argc == 4 && !SavePicture(mem.handle(), argv[3]) ? 1 : 0;
}
