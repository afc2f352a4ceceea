#include <gtest/gtest.h>

#include <chrono>

#include "dialer/Pause.h"

namespace {

// Only the lower bound is checked: how late a busy machine wakes us is not
// something a test can pin down (the benchmark measures it).
TEST(Pause, WaitsAtLeastTheGivenSteps)
{
    using Clock = std::chrono::steady_clock;
    for (int steps : {0, 1, 3, 15}) {
        SCOPED_TRACE(steps);
        const auto start = Clock::now();
        dialer::Pause(steps);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(10) * steps);
    }
}

}  // namespace
