// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between the core's UTF-8 text and the wide text of the Windows API.
#include <windows.h>

#include <string>

#include "platform/WideText.h"

namespace win32 {

inline std::wstring Widen(const std::string& utf8)
{
    return platform::WideFromUtf8(utf8);
}
inline std::string Narrow(const std::wstring& wide)
{
    return platform::Utf8FromWide(wide);
}
std::string WindowTextUtf8(HWND hwnd);

}  // namespace win32
