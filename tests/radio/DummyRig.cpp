// SPDX-License-Identifier: GPL-3.0-or-later
#include "DummyRig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "SoundServer.h"

namespace radiotest {

namespace {

using namespace std::chrono_literals;

// Binding to port 0, which the zeroed address holds, makes the kernel pick an unused port, and
// getsockname() reads back which one. The socket is closed again so that rigctld can bind that
// number itself. Returns 0 when either call fails.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

int connectTo(const std::string& address)
{
    const std::size_t colon = address.rfind(':');
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
    ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &a.sin_addr);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The requests are a few bytes each and get timed, so they must not wait to be gathered into
    // larger packets.
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Bounds each recv() to one second, so the loops that read a reply end even when the other
    // side stays silent.
    timeval tv{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// One "t" on an open connection: 1 keyed, 0 not, -1 no answer.
int askKeyed(int s)
{
    if (::send(s, "t\n", 2, MSG_NOSIGNAL) != 2)
        return -1;
    std::string line;
    char c = 0;
    // Reads one byte at a time so that nothing after the newline is taken from the next reply. A
    // closed connection or a time-out ends the loop and gives -1, as does a line other than "0" or
    // "1".
    while (::recv(s, &c, 1, 0) == 1) {
        if (c == '\n')
            return line == "0" ? 0 : (line == "1" ? 1 : -1);
        line += c;
    }
    return -1;
}

}  // namespace

DummyRig::DummyRig()
{
    const std::string program = soundtest::findProgram("rigctld");
    if (program.empty()) {
        why_ = "rigctld is not installed (package libhamlib-utils)";
        return;
    }
    const int port = freePort();
    soundtest::ChildOptions options;
    // The dummy rig keys itself ("-P RIG"), as a rig on CAT would.
    options.argv = {program, "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", std::to_string(port)};
    options.env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    rigctld_ = soundtest::ChildProcess(options);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    // Retries while rigctld starts up: 100 tries with 20 ms between them, about 2 s when
    // connections are refused at once. address_ is set only after one succeeds, so a non-empty
    // address() means the rig has accepted a connection.
    for (int i = 0; i < 100; ++i) {
        const int s = connectTo(address);
        if (s >= 0) {
            ::close(s);
            address_ = address;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    why_ = "rigctld did not answer on " + address;
}

DummyRig::~DummyRig()
{
    rigctld_.stop(SIGTERM);
}

int DummyRig::keyed() const
{
    const int s = connectTo(address_);
    if (s < 0)
        return -1;
    const int keyed = askKeyed(s);
    ::close(s);
    return keyed;
}

long long DummyRig::releaseTakes() const
{
    const int s = connectTo(address_);
    if (s < 0)
        return 0;
    // Returns only after the reply line has ended, so the time around a call includes the rig's
    // own work.
    const auto ask = [s](const char* line) {
        std::string reply;
        if (::send(s, line, std::strlen(line), MSG_NOSIGNAL) <= 0)
            return reply;
        char c = 0;
        while (::recv(s, &c, 1, 0) == 1 && c != '\n')
            reply += c;
        return reply;
    };
    // -1 stands for no measurement yet; the first one replaces it, and later ones only lower it.
    // Takes of 52, 50 and 55 ms give 50.
    long long least = -1;
    for (int i = 0; i < 3; ++i) {
        ask("T 1\n");
        // The clock starts after "T 1" has been answered, which leaves the keying out of the
        // figure.
        const auto from = Clock::now();
        ask("T 0\n");
        const long long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
        least = least < 0 ? took : std::min(least, took);
    }
    ::close(s);
    return least;
}

// The thread starts in the initializer list, which works because thread_ is declared last: the
// atomics, the mutex and the list it uses already exist. The wait that follows gives a caller a
// known first state before it goes on to key the rig.
KeyWatch::KeyWatch(const std::string& address) : thread_([this, address] { run(address); })
{
    const auto until = Clock::now() + 5s;
    while (first_.load() == -1 && !stop_.load() && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
}

KeyWatch::~KeyWatch()
{
    stop_.store(true);
    thread_.join();
}

void KeyWatch::run(std::string address)
{
    const int s = connectTo(address);
    if (s < 0) {
        stop_.store(true);
        return;
    }
    // The first answer goes to first_, and only later differences go to changes_, so entries there
    // alternate. Unanswered asks count in asked_ but change nothing.
    int last = -1;
    while (!stop_.load()) {
        const int keyed = askKeyed(s);
        const auto at = Clock::now();
        asked_.fetch_add(1);
        if (keyed >= 0 && keyed != last) {
            std::lock_guard lock(mutex_);
            if (last == -1)
                first_.store(keyed);
            else
                changes_.push_back({keyed == 1, at});
            last = keyed;
        }
        std::this_thread::sleep_for(4ms);
    }
    ::close(s);
}

std::vector<KeyChange> KeyWatch::changes() const
{
    std::lock_guard lock(mutex_);
    return changes_;
}

// Also true at once if the rig is already in that state. Until a change is recorded, the first
// answer decides, and -1 counts as not keyed.
bool KeyWatch::waitFor(bool keyed, std::chrono::milliseconds timeout) const
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        {
            std::lock_guard lock(mutex_);
            const bool now = changes_.empty() ? first_.load() == 1 : changes_.back().keyed;
            if (now == keyed)
                return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

}  // namespace radiotest
