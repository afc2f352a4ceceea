// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace instance {

namespace {

constexpr const char* kSocketName = "kalvoro.socket";
// A sender has this long to say its line; a silent one is dropped.
constexpr int kRequestTimeoutMs = 2000;
// More open connections than this are not from a second start of ours.
constexpr int kMaxOpenConnections = 8;
// Starts that wait in the kernel for the serving copy to accept them.
constexpr int kBacklog = 32;
// How long a hand-over waits for a connection and for its line to be sent.
constexpr int kHandOverWaitMs = 2000;
// The byte with which the serving copy says it took a request.
constexpr char kAcknowledgement = '\x06';
// How often a start that lost the lock tries the serving copy again.
constexpr std::chrono::milliseconds kRetry{50};

// A real folder (not a link to one) that belongs to us and that nobody else may enter.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceSocketPath(const char* runtimeDir, const std::string& tempDir)
{
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && IsPrivateFolder(runtimeDir))
        return std::string(runtimeDir) + "/" + kSocketName;
    if (tempDir.empty() || tempDir[0] != '/')
        return {};
    const std::string folder = tempDir + "/kalvoro-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // One that was there already is used only if it is ours and private.
    if (!IsPrivateFolder(folder))
        return {};
    return folder + "/" + kSocketName;
}

HandOver HandToRunningCopy(const QString& path, const Request& request, std::chrono::milliseconds acknowledgeWait)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kHandOverWaitMs))
        return HandOver::NoCopy;
    const std::string line = FormatRequest(request);
    socket.write(line.data(), qint64(line.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kHandOverWaitMs))
            return HandOver::NotTaken;
    // A line written is not a line taken: a copy that holds too many
    // connections, or hangs, drops it unread. Only its answer counts.
    const auto deadline = std::chrono::steady_clock::now() + acknowledgeWait;
    while (socket.bytesAvailable() == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !socket.waitForReadyRead(int(left.count())))
            break;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAcknowledgement ? HandOver::Taken : HandOver::NotTaken;
}

bool PeerIsThisUser(int fd)
{
    if (fd < 0)
        return false;
#if defined(SO_PEERCRED)
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#endif
}

SingleInstance::SingleInstance(std::string socketPath) : socketPath_(std::move(socketPath))
{}

SingleInstance::~SingleInstance()
{
    server_.reset();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    // Closing the file gives up the lock; the file itself stays for the next start.
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Lock SingleInstance::tryLock()
{
    if (lockFd_ >= 0)
        return Lock::Taken;
    const std::string lockPath = socketPath_ + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    // The kernel drops the lock with the process, so a killed copy never keeps it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Lock::Held : Lock::Unavailable;
    }
    lockFd_ = fd;
    return Lock::Taken;
}

SingleInstance::Role SingleInstance::claim(const Request& request, std::chrono::milliseconds wait)
{
    const QString path = QString::fromStdString(socketPath_);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Once a copy has answered, running alone would make a second window.
    bool answered = false;
    for (;;) {
        switch (tryLock()) {
        case Lock::Taken:
            if (listenFd_ < 0 && !openSocket())
                return Role::Alone;
            return Role::Serves;
        case Lock::Unavailable:
            // No lock to be had here: a copy that answers still serves.
            switch (HandToRunningCopy(path, request)) {
            case HandOver::Taken: return Role::HandedOver;
            case HandOver::NotTaken: return Role::NotTaken;
            case HandOver::NoCopy: return Role::Alone;
            }
            return Role::Alone;
        case Lock::Held: break;
        }
        const HandOver handOver = HandToRunningCopy(path, request);
        if (handOver == HandOver::Taken)
            return Role::HandedOver;
        answered = answered || handOver == HandOver::NotTaken;
        // The lock's holder is still opening its window, has just ended, or
        // turned this start away while it held its most connections.
        if (std::chrono::steady_clock::now() >= deadline)
            return answered ? Role::NotTaken : Role::Alone;
        std::this_thread::sleep_for(kRetry);
    }
}

bool SingleInstance::openSocket()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only the lock's holder gets here, so a socket file there is a dead copy's.
    ::unlink(socketPath_.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath_.c_str(), 0700) != 0 || ::listen(fd, kBacklog) != 0) {
        std::fprintf(stderr, "kalvoro: cannot listen at %s: %s\n", socketPath_.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

bool SingleInstance::listen(Handler handler)
{
    if (listenFd_ < 0 || server_)
        return false;
    handler_ = std::move(handler);
    server_ = std::make_unique<QLocalServer>();
    server_->setMaxPendingConnections(kMaxOpenConnections);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    if (!server_->listen(qintptr(listenFd_))) {
        std::fprintf(stderr, "kalvoro: cannot listen at %s: %s\n", socketPath_.c_str(),
                     qPrintable(server_->errorString()));
        server_.reset();
        return false;
    }
    // The server closes the socket from now on.
    listenFd_ = -1;
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Counted while connected: a socket whose line was taken is only waiting to be freed.
        qsizetype open = 0;
        for (const QLocalSocket* other : server_->findChildren<QLocalSocket*>())
            open += other->state() == QLocalSocket::ConnectedState ? 1 : 0;
        if (open > kMaxOpenConnections || !PeerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt reads no more from the peer than one request can be long.
        socket->setReadBufferSize(qint64(kMaxRequestBytes));
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState && socket->bytesAvailable() == 0)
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
    // A request is carried out only once its sender has the acknowledgement:
    // one that gave up waiting (it reports failure or tries again) gets an
    // error here, synchronously, as its end of the socket is closed.
    const bool acknowledged =
        request && ::send(int(socket->socketDescriptor()), &kAcknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    socket->disconnectFromServer();
    if (acknowledged && handler_)
        handler_(*request);
}

}  // namespace instance
