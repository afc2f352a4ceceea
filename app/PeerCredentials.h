// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the process at the other end of a local socket runs as this user.
namespace instance {

// fd is a connected Unix-domain socket. False when the system cannot say.
bool PeerIsThisUser(int fd);

}  // namespace instance
