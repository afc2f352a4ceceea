// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Busy loops of their own, so the machine is loaded as by a compile: processes
// that spin until they are ended by id, or until the benchmark itself ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace bench {

inline std::vector<pid_t> startBusyLoops(int count)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a benchmark that failed
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

inline void stopBusyLoops(const std::vector<pid_t>& pids)
{
    for (const pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// The loops for as long as the object lives.
class BusyLoops {
public:
    explicit BusyLoops(int count) : pids_(startBusyLoops(count)) {}
    ~BusyLoops() { stopBusyLoops(pids_); }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> pids_;
};

}  // namespace bench
