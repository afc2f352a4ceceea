// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "dialer/Pause.h"

namespace {

// Never shorter than asked. For the upper bound the shortest of three tries
// counts: a busy machine may wake us late now and then, but a pause that is
// twice too long is too long every time.
TEST(Pause, WaitsTheGivenStepsAndNotTwiceAsLong)
{
    using Clock = std::chrono::steady_clock;
    for (int steps : {0, 1, 3, 15}) {
        SCOPED_TRACE(steps);
        auto shortest = Clock::duration::max();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto start = Clock::now();
            dialer::Pause(steps);
            const auto took = Clock::now() - start;
            EXPECT_GE(took, std::chrono::milliseconds(10) * steps);
            shortest = std::min(shortest, took);
        }
        EXPECT_LT(shortest, std::chrono::milliseconds(10) * steps * 19 / 10 + std::chrono::milliseconds(2));
    }
}

}  // namespace
