// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceClient.h"

#include <QLocalSocket>

namespace instance {

namespace {
constexpr int kWaitMs = 2000;
}

bool HandToRunningCopy(const QString& path, const Request& request)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    const std::string line = FormatRequest(request);
    socket.write(line.data(), qint64(line.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kWaitMs))
            return false;
    // The running copy closes the connection once it has read the line.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMs);
    return true;
}

}  // namespace instance
