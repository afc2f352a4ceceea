// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program's end of the single-window socket: accepts one short
// request line per connection from this same user and hands it on. Whatever
// else arrives (another user, a long or malformed line, a silent peer) is
// dropped without touching the window.
#include <QObject>
#include <QString>

#include <functional>

#include "app/InstanceRequest.h"

class QLocalServer;
class QLocalSocket;

namespace instance {

class InstanceServer : public QObject {
public:
    using Handler = std::function<void(const Request&)>;

    explicit InstanceServer(Handler handler, QObject* parent = nullptr);

    // Listens at path (user-only permissions). A socket file left there by a
    // copy that was killed is removed first; call only when no copy answered.
    bool listen(const QString& path);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;
};

}  // namespace instance
