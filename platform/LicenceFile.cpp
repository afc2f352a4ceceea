// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LicenceFile.h"

#include "platform/ProgramDir.h"

namespace platform {

std::string LicenceFile(const std::string& programDir, bool installedCopy)
{
#ifdef _WIN32
    (void)installedCopy;
    // No separator is added, so programDir must already end in one: "C:\App\" gives
    // "C:\App\LICENSE.txt".
    return programDir + "LICENSE.txt";
#else
    // The system's copy has a fixed path, so programDir plays no part here.
    if (installedCopy)
        return "/usr/share/common-licenses/GPL-3";
    return programDir + "LICENSE";
#endif
}

std::string LicenceFile()
{
    return LicenceFile(ProgramDir(), IsInstalledCopy());
}

}  // namespace platform
