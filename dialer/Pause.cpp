#include "dialer/Pause.h"

#include <chrono>
#include <thread>

namespace dialer {

namespace {

// How long before the deadline the sleep ends. The kernel wakes a sleeper a
// little late (timer slack plus scheduling, typically 0.1-0.5 ms on a quiet
// machine); the margin covers that with room to spare, and the remainder is
// spun, which costs about 1 % of a 150 ms pause.
constexpr std::chrono::microseconds kSleepMargin{1500};

}  // namespace

void Pause(int steps)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (steps <= 0)
        return;
    const auto deadline = start + std::chrono::milliseconds(10) * steps;

    const auto wakeAt = deadline - kSleepMargin;
    if (wakeAt > start)
        std::this_thread::sleep_until(wakeAt);
    // A plain spin rather than yield(): on a busy machine a yield can hand the
    // processor away for a whole time slice and overshoot by milliseconds.
    while (Clock::now() < deadline) {
    }
}

}  // namespace dialer
