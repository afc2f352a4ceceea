#pragma once
#include <string>
namespace platform {
// The user's own data folder for the program, without a trailing separator:
// $XDG_DATA_HOME/kalvoro, or ~/.local/share/kalvoro when the variable is
// unset, empty or not an absolute path.
std::string UserDataDir();
}  // namespace platform
