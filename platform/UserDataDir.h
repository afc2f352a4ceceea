// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
namespace platform {
// The user's own data folder for the program, without a trailing separator.
// On Windows %APPDATA%\Kalvoro (the roaming application-data folder when the
// variable is unset or empty). Elsewhere $XDG_DATA_HOME/kalvoro, or
// ~/.local/share/kalvoro when the variable is unset, empty or not an absolute path.
std::string UserDataDir();
}  // namespace platform
