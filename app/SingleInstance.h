// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per user. The copy that holds the lock file beside the socket
// serves: it listens on a socket in a folder only this user can enter and
// takes one short request line per connection from this same user, answering
// each it takes with one byte. Every other start hands its request to it and
// ends; one whose request is not acknowledged says so and fails. Whatever else
// arrives (another user, a long or malformed line, a silent peer) is dropped.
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

// How long a start waits for the running copy to say it took the request.
inline constexpr std::chrono::milliseconds kAcknowledgeWait{3000};

enum class HandOver {
    Taken,     // a copy listening at path acknowledged the request
    NotTaken,  // a copy answered the connection but did not acknowledge in time
    NoCopy,    // nobody answered at path
};
HandOver HandToRunningCopy(const QString& path, const Request& request,
                           std::chrono::milliseconds acknowledgeWait = kAcknowledgeWait);

// fd is a connected Unix-domain socket. False when the system cannot say.
bool PeerIsThisUser(int fd);

class SingleInstance {
public:
    using Handler = std::function<void(const Request&)>;
    enum class Role {
        Serves,      // this copy took the lock: it opens the window and listens
        HandedOver,  // the serving copy took the request
        Alone,       // no decision could be had: this copy runs without the socket
        NotTaken,    // a copy serves but did not take the request: this start has failed
    };

    explicit SingleInstance(std::string socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides which copy serves. Starts made at the same moment race for the
    // lock, so exactly one wins; it opens the socket (user-only permissions,
    // replacing a file left by a copy that was killed) at once, so the others
    // can hand their requests over while it is still making its window; they
    // keep trying for up to `wait` while the winner has not yet opened it, or
    // has turned them away (it holds as many connections as it takes).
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
