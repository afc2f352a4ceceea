// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A line-by-line TCP conversation with a time limit on every step, over
// POSIX sockets or Winsock.
#include <chrono>
#include <string>

namespace radio {

class TcpLine {
public:
    TcpLine() = default;
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // HOST:PORT (HOST may be a bracketed IPv6 address). Empty, or why not.
    std::string connect(const std::string& address, std::chrono::milliseconds timeout);
    bool connected() const;
    void close();
    // Sends `line` and a newline, then reads one line back (without its
    // newline). Empty, or why not; the connection is closed on a failure.
    std::string ask(const std::string& line, std::string& reply, std::chrono::milliseconds timeout);

private:
    long long socket_ = -1;
    std::string pending_;  // read past the last line
};

}  // namespace radio
