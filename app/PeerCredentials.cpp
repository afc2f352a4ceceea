// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace instance {

bool PeerIsThisUser(int fd)
{
    if (fd < 0)
        return false;
#if defined(SO_PEERCRED)
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // A short answer could leave uid at its initial 0, which is root's, so the size written back
    // must match before uid is compared.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
#else
    // Systems without SO_PEERCRED, such as macOS, answer through getpeereid.
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#endif
}

}  // namespace instance
