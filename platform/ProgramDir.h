// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
namespace platform {
// The running executable's directory, with its trailing separator.
std::string ProgramDir();

// The marker an installation puts beside the program (the package, `cmake
// --install`); a copy run from its build or unpacked folder has none.
inline constexpr const char* kInstalledCopyMarker = "installed-copy";

// True for a copy built for installation: it keeps the user's files in the
// user's data folder, never in its own.
bool IsInstalledCopy();
}  // namespace platform
