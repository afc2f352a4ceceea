#include "platform/ProgramDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {

namespace {

// The executable's full path, or empty if the system will not tell.
std::string executablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);  // possibly truncated: try a longer buffer
    }
}

}  // namespace

std::string ProgramDir()
{
    const std::string path = executablePath();
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return {};
    return path.substr(0, cut + 1);
}

bool IsInstalledCopy()
{
    const std::string dir = ProgramDir();
    struct stat st {};
    return !dir.empty() && ::stat((dir + kInstalledCopyMarker).c_str(), &st) == 0;
}

}  // namespace platform
