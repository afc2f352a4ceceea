// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PipeWireDaemon.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// An unset variable and an empty one both come back empty, so the fallbacks below treat them
// alike.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

bool PipeWireDaemonAnswers()
{
    std::string remote = Environment("PIPEWIRE_REMOTE");
    if (remote.empty())
        remote = "pipewire-0";
    std::string path = remote;
    // An absolute name is the socket's path already and needs no runtime folder.
    if (remote.front() != '/') {
        std::string dir = Environment("PIPEWIRE_RUNTIME_DIR");
        if (dir.empty())
            dir = Environment("XDG_RUNTIME_DIR");
        if (dir.empty())
            return false;
        path = dir + "/" + remote;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing zero must fit too, as the copy below takes size() + 1 bytes: with a 108-byte
    // sun_path, 107 characters pass and 108 are refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Close-on-exec keeps the socket out of a program another thread may start meanwhile.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting is enough: a socket file left by a daemon that ended refuses.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

}  // namespace platform
