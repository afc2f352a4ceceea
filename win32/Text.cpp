// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/Text.h"

namespace win32 {

// Reads a window's text as UTF-8; the buffer has one extra character for the terminating null, cut
// off before converting.
std::string WindowTextUtf8(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(std::size_t(length));
    return Narrow(text);
}

}  // namespace win32
