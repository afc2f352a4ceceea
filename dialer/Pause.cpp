// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/Pause.h"

#include <chrono>
#include <thread>

namespace dialer {

namespace {

// The kernel wakes a sleeper late by timer slack plus scheduling: about
// 0.1-0.3 ms on a quiet machine, now and then over a millisecond on a busy
// one. So the long sleep ends well early, a short second sleep (which wakes
// more punctually than a long spin survives preemption) brings us close, and
// only the last fraction of a millisecond is spun.
constexpr std::chrono::microseconds kCoarseMargin{2000};
constexpr std::chrono::microseconds kSpinMargin{250};

}  // namespace

void Pause(int steps)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (steps <= 0)
        return;
    const auto deadline = start + std::chrono::milliseconds(10) * steps;

    if (deadline - kCoarseMargin > start)
        std::this_thread::sleep_until(deadline - kCoarseMargin);
    if (deadline - kSpinMargin > Clock::now())
        std::this_thread::sleep_until(deadline - kSpinMargin);
    // A plain spin rather than yield(): on a busy machine a yield can hand the
    // processor away for a whole time slice.
    while (Clock::now() < deadline) {}
}

}  // namespace dialer
