// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where this user's running copy of the program listens: a socket in a folder
// only this user can enter, so no one else can reach or replace it.
#include <string>

namespace instance {

// runtimeDir is $XDG_RUNTIME_DIR (may be null or empty); when it is not a
// folder of ours that only we can enter, a private folder
// <tempDir>/kalvoro-<uid> is used, created with mode 0700. Empty when neither
// can be had safely: the program then runs without a single-window socket.
std::string InstanceSocketPath(const char* runtimeDir, const std::string& tempDir);

}  // namespace instance
