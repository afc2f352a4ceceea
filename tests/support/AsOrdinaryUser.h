// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root passes every permission check, so what an ordinary user meets (a
// read-only file, an installed copy, another user's doings) is tried in a
// child process switched to an unprivileged user.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The user the child runs as: "nobody" when we are root, else ourselves.
uid_t OrdinaryUid();
gid_t OrdinaryGid();

// A second unprivileged user, for what one user can do to another; only root
// can become it, so tests that need two users run only as root.
bool CanSwitchUsers();
uid_t SecondUid();
gid_t SecondGid();

// Drops to the user for good, supplementary groups included; false if refused.
bool BecomeUser(uid_t uid, gid_t gid);

// Runs `check` in a child process as OrdinaryUid() and returns what it
// returned: empty for success, else what went wrong. A child that dies or
// cannot switch user gives a description of that.
std::string RunAsOrdinaryUser(const std::function<std::string()>& check);

// The same as the given user. A child still running after `watchdog` is
// killed and reported as hung, so a fault that hangs fails its test instead
// of holding up the run.
std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& check,
                      std::chrono::seconds watchdog = std::chrono::seconds(120));

// A child process of the given user that holds an exclusive flock on each of
// `paths` (opened for reading) until this object goes.
class HeldLocks {
public:
    HeldLocks(uid_t uid, gid_t gid, const std::vector<std::string>& paths);
    ~HeldLocks();
    HeldLocks(const HeldLocks&) = delete;
    HeldLocks& operator=(const HeldLocks&) = delete;

    // Empty once every lock is held, else what went wrong.
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string failure_;
};

}  // namespace testsupport
