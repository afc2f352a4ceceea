// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/AsOrdinaryUser.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace testsupport {

namespace {
// Runs code as an unprivileged user in a forked child and brings the outcome back as text through
// a pipe. RunAsUser and HeldLocks share the pattern: flush, fork, BecomeUser in the child, then
// readReport in the parent under a deadline. RunAsUser's child exits after reporting, while the
// child of HeldLocks stays paused with its locks until the destructor kills it.
constexpr uid_t kNobody = 65534;
// No account needs to exist for a uid root switches to; this one is unused
// on Debian (the one below nobody's).
constexpr uid_t kSecond = 65533;

// Reads the child's report until it closes the pipe or the deadline passes.
bool readReport(int fd, std::chrono::steady_clock::time_point deadline, std::string& message)
{
    char buffer[512];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Recomputed each round, so interrupted polls or a slow trickle of bytes cannot stretch
        // the deadline.
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0)
            continue;
        if (ready == 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A child that dies also closes its end, so a crash ends the wait at once.
        if (n <= 0)
            return true;
        message.append(buffer, static_cast<std::size_t>(n));
    }
}
}  // namespace

uid_t OrdinaryUid()
{
    return ::getuid() == 0 ? kNobody : ::getuid();
}

gid_t OrdinaryGid()
{
    return ::getuid() == 0 ? kNobody : ::getgid();
}

bool CanSwitchUsers()
{
    return ::getuid() == 0;
}

uid_t SecondUid()
{
    return kSecond;
}

gid_t SecondGid()
{
    return kSecond;
}

bool BecomeUser(uid_t uid, gid_t gid)
{
    // Without root, setgroups would be refused even when there is nothing to change.
    if (::getuid() == uid && ::geteuid() == uid)
        return true;
    // setuid comes last: once root is given up, the groups can no longer be changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

std::string RunAsOrdinaryUser(const std::function<std::string()>& check)
{
    return RunAsUser(OrdinaryUid(), OrdinaryGid(), check);
}

std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& check, std::chrono::seconds watchdog)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    // Output still buffered here would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (!BecomeUser(uid, gid)) {
            result = "cannot switch to user " + std::to_string(uid);
        } else {
            // An exception must not unwind into the caller's code, or the child would carry on
            // with the parent's test.
            try {
                result = check();
            } catch (const std::exception& e) {
                result = std::string("threw: ") + e.what();
            }
        }
        // If the report cannot be written, exit status 1 still marks the failure.
        if (!result.empty() && ::write(fds[1], result.data(), result.size()) < 0) {}
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string message;
    // Read before waitpid: a child with a report larger than the pipe holds would block in write
    // and never exit.
    const bool ended = readReport(fds[0], std::chrono::steady_clock::now() + watchdog, message);
    ::close(fds[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Tested first, because the SIGKILL above would otherwise be reported as a child that died.
    if (!ended)
        return "the child hung: killed after " + std::to_string(watchdog.count()) + " s";
    if (!WIFEXITED(status))
        return "the child died";
    if (WEXITSTATUS(status) != 0 && message.empty())
        return "the child failed";
    return message;
}

HeldLocks::HeldLocks(uid_t uid, gid_t gid, const std::vector<std::string>& paths)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        failure_ = "pipe failed";
        return;
    }
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        failure_ = "fork failed";
        return;
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        std::string result;
        if (!BecomeUser(uid, gid))
            result = "cannot switch to user " + std::to_string(uid);
        for (const std::string& path : paths) {
            if (!result.empty())
                break;
            // O_NONBLOCK keeps open from waiting on a FIFO. The descriptor stays open on purpose,
            // since closing it would drop the lock.
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                result = "cannot lock " + path;
        }
        // Empty means held; the byte tells the parent so.
        if (result.empty())
            result = "+";
        if (::write(fds[1], result.data(), result.size()) < 0) {}
        ::close(fds[1]);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    std::string message;
    if (!readReport(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(30), message))
        message = "the holder did not answer";
    ::close(fds[0]);
    failure_ = message == "+" ? std::string() : message;
}

HeldLocks::~HeldLocks()
{
    // After a failed pipe or fork pid_ is -1, which kill would take as every process it may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace testsupport
