#include "phonebook/MemoryFileLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ProgramDir.h"

namespace phonebook {

namespace {
constexpr const char* kFileName = "Kalvoro.mem";

std::string HomeDir()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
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

MemoryFileLocation ChooseMemoryFile(const std::string& programDir, bool programDirWritable,
                                    const std::string& userDataDir)
{
    if (programDirWritable)
        return {programDir + kFileName, {}};
    return {userDataDir + "/" + kFileName, programDir + kFileName};
}

MemoryFileLocation LocateMemoryFile()
{
    const std::string programDir = platform::ProgramDir();
    // access() asks with the real user's rights, which is what a store meets.
    const bool writable = !programDir.empty() && ::access(programDir.c_str(), W_OK) == 0;
    return ChooseMemoryFile(programDir, writable, UserDataDir());
}

}  // namespace phonebook
