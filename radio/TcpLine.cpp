// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/TcpLine.h"

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace radio {

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;

// The function-local static runs WSAStartup once, even when several threads arrive together; later
// calls return that first result, a failure included.
bool startWinsock()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

void closeSocket(Socket s)
{
    closesocket(s);
}

// Non-blocking, so that connect, send and recv return at once and waitFor() does all the waiting
// against a deadline.
void setNonBlocking(Socket s)
{
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

// Winsock reports a non-blocking connect still under way as WSAEWOULDBLOCK, where POSIX has
// EINPROGRESS.
bool inProgress()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

bool wouldBlock()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;

bool startWinsock()
{
    return true;
}

void closeSocket(Socket s)
{
    ::close(s);
}

void setNonBlocking(Socket s)
{
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}

bool inProgress()
{
    return errno == EINPROGRESS;
}

// EINTR counts too: a call broken off by a signal moved no data, so ask() waits and tries it
// again.
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif

// Waits until the socket may be read (or written); false when the time is up.
bool waitFor(Socket s, bool forWrite, Clock::time_point deadline)
{
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        // select may change both the time and the set, so they are built afresh each round. With
        // 1.5 s left, us is 1500000, which gives 1 s and 500000 us.
        timeval tv{};
        tv.tv_sec = static_cast<long>(us / 1000000);
        tv.tv_usec = static_cast<long>(us % 1000000);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        const int n =
            ::select(static_cast<int>(s) + 1, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &tv);
        if (n > 0)
            return true;
#ifndef _WIN32
        if (n < 0 && errno == EINTR)
            continue;
#endif
        // An error ends the wait like a time-out does. When n is 0 the loop goes round again and
        // the clock at the top decides.
        if (n < 0)
            return false;
    }
}

}  // namespace

TcpLine::~TcpLine()
{
    close();
}

bool TcpLine::connected() const
{
    return socket_ != -1;
}

// Unread bytes go with the socket, so a late or partial answer cannot be taken for the reply to a
// question asked on the next connection.
void TcpLine::close()
{
    if (socket_ != -1)
        closeSocket(static_cast<Socket>(socket_));
    socket_ = -1;
    pending_.clear();
}

std::string TcpLine::connect(const std::string& address, std::chrono::milliseconds timeout)
{
    close();
    if (!startWinsock())
        return "no network";
    // The last colon divides host from port, since an IPv6 address has colons of its own:
    // "[::1]:4532" gives "[::1]" and "4532", and the brackets then come off because getaddrinfo
    // wants the bare "::1".
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos)
        return "no port in " + address;
    std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        return "cannot find " + host;
    // One deadline is shared by all the addresses found, so several of them do not multiply the
    // wait.
    const auto deadline = Clock::now() + timeout;
    std::string why = "cannot connect to " + address;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const Socket s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == kNoSocket)
            continue;
        setNonBlocking(s);
        int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 && !inProgress()) {
            closeSocket(s);
            continue;
        }
        // Running out of time ends the whole search, as nothing is left of the shared deadline for
        // the next address. A refused address only moves on to the next.
        if (!waitFor(s, true, deadline)) {
            closeSocket(s);
            why = address + " does not answer";
            break;
        }
        // A writable socket means the attempt is finished, not that it succeeded; SO_ERROR tells
        // which.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        if (error != 0) {
            closeSocket(s);
            continue;
        }
        socket_ = static_cast<long long>(s);
        why.clear();
        break;
    }
    ::freeaddrinfo(found);
    return why;
}

// Strictly one answer line per question: a further line the server sends stays in pending_ and is
// returned by the next call as its reply. The one deadline covers both sending and reading.
std::string TcpLine::ask(const std::string& line, std::string& reply, std::chrono::milliseconds timeout)
{
    if (socket_ == -1)
        return "not connected";
    const Socket s = static_cast<Socket>(socket_);
    const auto deadline = Clock::now() + timeout;
    const std::string out = line + "\n";
    std::size_t sent = 0;
    // send may take only part of the line, so it goes on from where the last call stopped.
    while (sent < out.size()) {
        const auto n = ::send(s, out.data() + sent, static_cast<int>(out.size() - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && wouldBlock() && waitFor(s, true, deadline))
            continue;
        close();
        return "the connection was lost";
    }
    for (;;) {
        // Looked for before reading, because an earlier recv may already have brought the whole
        // line.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            reply = pending_.substr(0, end);
            if (!reply.empty() && reply.back() == '\r')
                reply.pop_back();
            pending_.erase(0, end + 1);
            return {};
        }
        // Bounds what a peer that never sends a newline can make us hold. At exactly 4096 bytes
        // one more read is allowed, so at most 4608 are kept.
        if (pending_.size() > 4096) {
            close();
            return "an answer too long";
        }
        if (!waitFor(s, false, deadline)) {
            close();
            return "no answer in time";
        }
        char buffer[512];
        const auto n = ::recv(s, buffer, sizeof buffer, 0);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && wouldBlock())
            continue;
        // Zero from recv means the peer closed its end; other errors are treated the same.
        close();
        return "the connection was closed";
    }
}

}  // namespace radio
