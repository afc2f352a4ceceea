#pragma once
// Between the core's UTF-8 text and the wide text of the Windows API.
#include <windows.h>

#include <string>

namespace win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
std::string WindowTextUtf8(HWND hwnd);

}  // namespace win32
