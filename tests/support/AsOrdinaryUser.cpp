// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/AsOrdinaryUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace testsupport {

namespace {
constexpr uid_t kNobody = 65534;
}

uid_t OrdinaryUid()
{
    return ::getuid() == 0 ? kNobody : ::getuid();
}

gid_t OrdinaryGid()
{
    return ::getuid() == 0 ? kNobody : ::getgid();
}

std::string RunAsOrdinaryUser(const std::function<std::string()>& check)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(OrdinaryGid()) != 0 || ::setuid(OrdinaryUid()) != 0)) {
            result = "cannot switch to an ordinary user";
        } else {
            try {
                result = check();
            } catch (const std::exception& e) {
                result = std::string("threw: ") + e.what();
            }
        }
        if (!result.empty() && ::write(fds[1], result.data(), result.size()) < 0) {}
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return "the child died";
    if (WEXITSTATUS(status) != 0 && message.empty())
        return "the child failed";
    return message;
}

}  // namespace testsupport
