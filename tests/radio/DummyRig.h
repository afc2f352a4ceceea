// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hamlib's dummy rig behind a private rigctld on a free local port, started
// by the test and stopped by its process id, and a watcher that asks it "t"
// every 4 ms or so and keeps when the transmitter went on and off.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"

namespace radiotest {

using Clock = std::chrono::steady_clock;

class DummyRig {
public:
    // Empty address() when rigctld cannot run here; why() says why.
    DummyRig();
    ~DummyRig();
    DummyRig(const DummyRig&) = delete;
    DummyRig& operator=(const DummyRig&) = delete;

    const std::string& address() const { return address_; }  // 127.0.0.1:PORT
    const std::string& why() const { return why_; }
    // Asks "t" on a connection of its own; -1 when it does not answer.
    int keyed() const;
    // How long the rig takes to answer "T 0" after "T 1", in ms (the least of
    // a few tries): the rig's own part of a release.
    long long releaseTakes() const;

private:
    soundtest::ChildProcess rigctld_;
    std::string address_;
    std::string why_;
};

struct KeyChange {
    bool keyed;
    Clock::time_point at;  // when the answer that showed it came
};

class KeyWatch {
public:
    explicit KeyWatch(const std::string& address);
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    std::vector<KeyChange> changes() const;
    // The first state it saw, and how many times it asked.
    int first() const { return first_.load(); }
    long asked() const { return asked_.load(); }
    // Waits until the transmitter shows `keyed`, at most `timeout`.
    bool waitFor(bool keyed, std::chrono::milliseconds timeout) const;

private:
    void run(std::string address);

    std::atomic<bool> stop_{false};
    std::atomic<int> first_{-1};
    std::atomic<long> asked_{0};
    mutable std::mutex mutex_;
    std::vector<KeyChange> changes_;
    std::thread thread_;
};

}  // namespace radiotest
