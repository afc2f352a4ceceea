#include "platform/ProgramDir.h"

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#include <climits>
#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

// The executable's full path, or empty if the system will not tell.
std::string executablePath()
{
#if defined(_WIN32)
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(n), nullptr, 0,
                                                  nullptr, nullptr);
            std::string utf8(static_cast<size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(n), utf8.data(), bytes, nullptr,
                                nullptr);
            return utf8;
        }
        buffer.resize(buffer.size() * 2);  // truncated: try a longer buffer
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    char resolved[PATH_MAX];
    if (realpath(buffer.data(), resolved) == nullptr)
        return std::string(buffer.data());
    return std::string(resolved);
#else
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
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
#if defined(_WIN32)
    const size_t cut = path.find_last_of("\\:");
#else
    const size_t cut = path.find_last_of('/');
#endif
    if (cut == std::string::npos)
        return {};
    return path.substr(0, cut + 1);
}

}  // namespace platform
