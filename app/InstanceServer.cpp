// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceServer.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <cstdio>

#include "app/PeerCredentials.h"

namespace instance {

namespace {
// A sender has this long to say its line; a silent one is dropped.
constexpr int kRequestTimeoutMs = 2000;
// More waiting connections than this are not from a second start of ours.
constexpr int kMaxOpenConnections = 8;
}  // namespace

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxOpenConnections);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

bool InstanceServer::listen(const QString& path)
{
    QLocalServer::removeServer(path);
    if (server_->listen(path))
        return true;
    std::fprintf(stderr, "kalvoro: cannot listen at %s: %s\n", qPrintable(path), qPrintable(server_->errorString()));
    return false;
}

void InstanceServer::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (findChildren<QLocalSocket*>().size() > kMaxOpenConnections ||
            !PeerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    // Never more than one request may be long: a longer line is dropped unread.
    QByteArray line = socket->property("line").toByteArray();
    line += socket->read(qsizetype(kMaxRequestBytes) - line.size());
    const qsizetype end = line.indexOf('\n');
    if (end < 0) {
        socket->setProperty("line", line);
        if (line.size() >= qsizetype(kMaxRequestBytes))
            socket->abort();
        return;
    }
    // One line per connection: whatever follows it is ignored.
    const std::optional<Request> request = ParseRequest(std::string_view(line.constData(), size_t(end)));
    socket->disconnectFromServer();
    if (request && handler_)
        handler_(*request);
}

}  // namespace instance
