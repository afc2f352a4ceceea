// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramDir.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText.h"
#else
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "platform/FileLayer.h"

namespace platform {

namespace {

// The executable's full path, or empty if the system will not tell.
std::string executablePath()
{
#ifdef _WIN32
    // MAX_PATH is only the first guess at a size; the loop doubles it until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        // A full buffer means the path was cut, so only a count below the buffer's size is taken
        // as complete.
        if (n < buffer.size())
            return Utf8FromWide(std::wstring_view(buffer.data(), n));
        buffer.resize(buffer.size() * 2);  // truncated: try a longer buffer
    }
#else
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts silently and adds no terminator: a path of exactly 256 bytes fills the
        // first buffer, so it is read again with 512.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);  // possibly truncated: try a longer buffer
    }
#endif
}

}  // namespace

std::string ProgramDir()
{
    const std::string path = executablePath();
#ifdef _WIN32
    const size_t cut = path.find_last_of("\\/");
#else
    const size_t cut = path.find_last_of('/');
#endif
    // An empty path from a failed lookup has no separator either, so it ends here too.
    if (cut == std::string::npos)
        return {};
    // The separator stays, "/opt/a/prog" giving "/opt/a/", so a file name can be appended
    // directly.
    return path.substr(0, cut + 1);
}

bool IsInstalledCopy()
{
    const std::string dir = ProgramDir();
    return !dir.empty() && FileExists(dir + kInstalledCopyMarker);
}

}  // namespace platform
