// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the current thread round-robin real-time while it lives, where allowed.
#include <pthread.h>
#include <sched.h>

namespace soundtest {

// Timing on a busy machine (the whole suite running at once): a stall of the disk
// driver's thread drops that time from the capture for good, and a starved dial
// thread starts its tones late. Where the system allows it, the scope runs this
// thread round-robin real-time, as a sound server's would, and restores it after;
// threads started inside it (SDL's audio thread) keep the policy.
class RealtimeScope {
public:
    RealtimeScope()
    {
        pthread_getschedparam(pthread_self(), &policy_, &param_);
        sched_param realtime{};
        realtime.sched_priority = 10;
        raised_ = pthread_setschedparam(pthread_self(), SCHED_RR, &realtime) == 0;
    }
    ~RealtimeScope()
    {
        if (raised_)
            pthread_setschedparam(pthread_self(), policy_, &param_);
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
    bool raised_ = false;
};

}  // namespace soundtest
