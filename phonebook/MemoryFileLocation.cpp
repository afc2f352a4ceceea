// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/MemoryFileLocation.h"

#include "platform/FileLayer.h"
#include "platform/ProgramDir.h"
#include "platform/UserDataDir.h"

namespace phonebook {

namespace {
// Settles where the memory file is read and written: the platform layer supplies the facts about
// this copy, and a function without side effects turns them into paths.
constexpr const char* kFileName = "Kalvoro.mem";
}  // namespace

MemoryFileLocation ChooseMemoryFile(const std::string& programDir, bool programDirWritable, bool installedCopy,
                                    const std::string& userDataDir)
{
    // Joined without a separator, so programDir must end in one: "/opt/k/" gives
    // "/opt/k/Kalvoro.mem". userDataDir has one added below.
    if (programDirWritable && !installedCopy)
        return {programDir + kFileName, {}};
    return {userDataDir + platform::kPathSeparator + kFileName, programDir + kFileName, !installedCopy};
}

MemoryFileLocation LocateMemoryFile()
{
    const std::string programDir = platform::ProgramDir();
    const bool writable = !programDir.empty() && platform::FolderIsWritable(programDir);
    return ChooseMemoryFile(programDir, writable, platform::IsInstalledCopy(), platform::UserDataDir());
}

}  // namespace phonebook
