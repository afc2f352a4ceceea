// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Memory dialog's list as a user sees it, for the cross-face
// test: the dialog is given the phone book FILE and writes the names its list
// shows, one a line (UTF-8), to OUT.
// Usage: memory_list_probe.exe FILE OUT
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "win32/MemDialog.h"
#include "win32/Text.h"

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3)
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
    return 0;
}
