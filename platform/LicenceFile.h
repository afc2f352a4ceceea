// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a user finds the text of the program's licence (GPL-3.0-or-later), for
// the About box.
#include <string>

namespace platform {

// An installed copy on Linux: the system's copy of the GPL, which the package's
// copyright file names (a package carries no licence text of its own). Any
// other copy, and every Windows copy (zip and installer alike): the file that
// travels beside the program.
std::string LicenceFile(const std::string& programDir, bool installedCopy);

// The running program's.
std::string LicenceFile();

}  // namespace platform
