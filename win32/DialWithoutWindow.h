// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's dialing without a window on Windows: --wav into a file,
// --send through WASAPI. The core reads the arguments (dialer::DialCommand)
// and renders the file (platform::RenderTones), as on Linux; this words what
// went wrong on the console the program was started from.
#include <string>
#include <vector>

#include "dialer/DialCommand.h"

namespace win32 {

// Why a dial command (or --device) cannot be run, in the user's language.
std::string DialCommandErrorText(const dialer::DialCommandError& error);

// The arguments (the program's name left out) as UTF-8. The exit status: 0
// when the last tone has been heard (or the file is written), else 1 after
// one line on stderr that says why.
int RunDialCommand(const std::vector<std::string>& args);

}  // namespace win32
