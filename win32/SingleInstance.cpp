// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/SingleInstance.h"

namespace win32 {

SingleInstance::SingleInstance()
{
    // Local\ is the user's session, so each user runs a window of their own.
    mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\Kalvoro.SingleInstance");
    serves_ = mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance()
{
    if (mutex_)
        CloseHandle(mutex_);
}

bool SingleInstance::HandOver(const std::optional<std::string>& number)
{
    // The serving copy may still be creating its window: give it a few seconds.
    HWND window = nullptr;
    for (int i = 0; i < 100 && window == nullptr; ++i) {
        window = FindWindowW(L"TfrmMain", nullptr);
        if (window == nullptr)
            Sleep(50);
    }
    if (window == nullptr)
        return false;
    const std::string text = number.value_or(std::string());
    COPYDATASTRUCT data{};
    data.dwData = kHandOverTag;
    data.cbData = DWORD(number ? text.size() + 1 : 0);
    data.lpData = const_cast<char*>(text.c_str());
    // The message is handled before the call returns; the window's TRUE is its
    // word that it took the number (any other window of that class says FALSE).
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                             &result) ||
        result != TRUE)
        return false;
    // The running copy lets us give it the foreground.
    SetForegroundWindow(window);
    return true;
}

}  // namespace win32
