// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per user. The copy that holds the lock file beside the socket
// serves: it listens on a socket in a folder only this user can enter and
// takes one short request line per connection from this same user. Every
// other start hands its request to it and ends. Whatever else arrives
// (another user, a long or malformed line, a silent peer) is dropped.
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/InstanceRequest.h"

class QLocalServer;
class QLocalSocket;

namespace instance {

// runtimeDir is $XDG_RUNTIME_DIR (may be null or empty); when it is not a
// folder of ours that only we can enter, a private folder
// <tempDir>/kalvoro-<uid> is used, created with mode 0700. Empty when neither
// can be had safely: the program then runs without a single-window socket.
std::string InstanceSocketPath(const char* runtimeDir, const std::string& tempDir);

// True when a copy listens at path and took the request; false when none answered.
bool HandToRunningCopy(const QString& path, const Request& request);

// fd is a connected Unix-domain socket. False when the system cannot say.
bool PeerIsThisUser(int fd);

class SingleInstance {
public:
    using Handler = std::function<void(const Request&)>;
    enum class Role {
        Serves,      // this copy took the lock: it opens the window and listens
        HandedOver,  // the serving copy took the request
        Alone,       // no decision could be had: this copy runs without the socket
    };

    explicit SingleInstance(std::string socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides which copy serves. Starts made at the same moment race for the
    // lock, so exactly one wins; it opens the socket (user-only permissions,
    // replacing a file left by a copy that was killed) at once, so the others
    // can hand their requests over while it is still making its window; they
    // keep trying for up to `wait` while the winner has not yet opened it.
    // Needs no event loop.
    Role claim(const Request& request, std::chrono::milliseconds wait = std::chrono::seconds(10));

    // The serving copy, once its window exists: hands each request, those
    // that came while the window was being made first, to handler from the
    // event loop.
    bool listen(Handler handler);

private:
    enum class Lock { Taken, Held, Unavailable };
    Lock tryLock();
    // The listening socket, made by the lock's holder before it has an event loop.
    bool openSocket();
    void accept();
    void readFrom(QLocalSocket* socket);

    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    Handler handler_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace instance
