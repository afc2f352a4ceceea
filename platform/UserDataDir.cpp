// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserDataDir.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>

#include "platform/WideText.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <vector>

namespace platform {

#ifdef _WIN32

namespace {
// The user's roaming application-data folder: %APPDATA%, else where the shell says it is.
std::string AppDataDir()
{
    std::vector<wchar_t> appData(32768);
    const DWORD n = ::GetEnvironmentVariableW(L"APPDATA", appData.data(), static_cast<DWORD>(appData.size()));
    // Zero covers both an unset and an empty variable. When the buffer is too small the call
    // returns the size it needs, terminator included, so only a count below the buffer's size is
    // the length of the text.
    if (n > 0 && n < appData.size())
        return Utf8FromWide(std::wstring_view(appData.data(), n));
    // Starts null because CoTaskMemFree below runs whether or not the shell call succeeded, and it
    // accepts null.
    PWSTR known = nullptr;
    std::string dir;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
        dir = Utf8FromWide(known);
    ::CoTaskMemFree(known);
    return dir;
}
}  // namespace

std::string UserDataDir()
{
    return AppDataDir() + "\\Kalvoro";
}

#else

namespace {
std::string HomeDir()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    // Reached when HOME is unset or empty: the password database's entry for the real user id
    // names the folder instead.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}
}  // namespace

std::string UserDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/kalvoro";
    return HomeDir() + "/.local/share/kalvoro";
}

#endif

}  // namespace platform
