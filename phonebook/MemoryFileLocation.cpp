#include "phonebook/MemoryFileLocation.h"

#include <unistd.h>

#include "platform/ProgramDir.h"
#include "platform/UserDataDir.h"

namespace phonebook {

namespace {
constexpr const char* kFileName = "Kalvoro.mem";
}  // namespace

MemoryFileLocation ChooseMemoryFile(const std::string& programDir, bool programDirWritable, bool installedCopy,
                                    const std::string& userDataDir)
{
    if (programDirWritable && !installedCopy)
        return {programDir + kFileName, {}};
    return {userDataDir + "/" + kFileName, programDir + kFileName};
}

MemoryFileLocation LocateMemoryFile()
{
    const std::string programDir = platform::ProgramDir();
    // access() asks with the real user's rights, which is what a store meets.
    const bool writable = !programDir.empty() && ::access(programDir.c_str(), W_OK) == 0;
    return ChooseMemoryFile(programDir, writable, platform::IsInstalledCopy(), platform::UserDataDir());
}

}  // namespace phonebook
