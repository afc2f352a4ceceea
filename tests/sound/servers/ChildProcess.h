// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A child program for the sound tests and benchmarks, started in a process group
// of its own and ended by that group's id, never by name.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace soundtest {

struct ChildOptions {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // the whole environment, NAME=value
    std::string stdinPath = "/dev/null";
    std::string outputPath = "/dev/null";  // stdout and stderr, appended
    int stdoutPipe = -1;                   // if set, stdout goes here instead
};

class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    bool running() const;
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // Signals the group, waits up to `grace`, then kills it. Returns the exit status.
    int stop(int sig, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    // Runs a program to its end (killed after `timeout`); returns its exit status
    // (-1 if it could not run or timed out) and, if wanted, what it printed.
    static int run(const ChildOptions& options, std::chrono::milliseconds timeout, std::string* output = nullptr);

private:
    pid_t pid_ = -1;
    mutable bool reaped_ = false;
    mutable int status_ = 0;
};

}  // namespace soundtest
