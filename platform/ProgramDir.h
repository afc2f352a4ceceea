#pragma once
#include <string>
namespace platform {
// The running executable's directory, with its trailing separator.
std::string ProgramDir();
}  // namespace platform
