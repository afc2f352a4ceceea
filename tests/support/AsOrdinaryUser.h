// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root passes every permission check, so what an ordinary user meets (a
// read-only file, an installed copy) is tried in a child process switched to
// an unprivileged user.
#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

// The user the child runs as: "nobody" when we are root, else ourselves.
uid_t OrdinaryUid();
gid_t OrdinaryGid();

// Runs `check` in a child process as OrdinaryUid() and returns what it
// returned: empty for success, else what went wrong. A child that dies or
// cannot switch user gives a description of that.
std::string RunAsOrdinaryUser(const std::function<std::string()>& check);

}  // namespace testsupport
