// SPDX-License-Identifier: GPL-3.0-or-later
// The stream clock against callbacks with a known pace and known jitter: the
// pattern a sound server's requests make, a stall, and a sleeping driver's drift.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/StreamClock.h"

namespace {

using platform::StreamClock;
using Clock = StreamClock::Clock;

struct ClockCase {
    const char* name;
    double pace;          // frames per second the stream really runs at
    double jitterMs;      // callbacks uniformly this much early or late
    bool periodicBursts;  // callbacks bunched as a server asking for bigger blocks makes them
    double worstMs;       // how far the line may be from the true one
};

const ClockCase kCases[] = {
    {"SteadyCard", 48000.0, 0.2, false, 0.1},
    {"ServerJitter", 48000.0, 3.0, false, 0.3},
    {"ServerBlocks", 48000.0, 0.3, true, 0.3},
    {"SleepingDriverTwoPerCentSlow", 47040.0, 1.0, false, 0.2},
};

class StreamClockFollows : public ::testing::TestWithParam<ClockCase> {};

// After a few seconds of callbacks, the time the clock gives for a frame is the
// true time within a fraction of a millisecond, and so are differences of them.
TEST_P(StreamClockFollows, TheTrueLineWithinAFractionOfAMillisecond)
{
    const ClockCase& c = GetParam();
    constexpr int kFrames = 240;
    StreamClock clock(48000.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-c.jitterMs, c.jitterMs);
    const Clock::time_point start = Clock::now();
    auto trueTime = [&](std::int64_t frame) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame / c.pace));
    };
    std::int64_t frame = 0;
    double worst = 0;
    for (int n = 0; n < 1600; ++n, frame += kFrames) {
        double offsetMs = jitter(rng);
        if (c.periodicBursts)
            offsetMs += -3.0 + 1.5 * (n % 5);  // five callbacks per server block
        clock.update(trueTime(frame) + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double, std::milli>(offsetMs)),
                     frame);
        if (n > 600) {
            const std::int64_t probe = frame + 480;
            const double offBy =
                std::chrono::duration<double, std::milli>(clock.timeOf(double(probe)) - trueTime(probe)).count();
            // The bursts shift the whole line by their mean (0); nothing else may.
            worst = std::max(worst, std::abs(offBy));
            EXPECT_NEAR(clock.frameAt(trueTime(probe)), double(probe), c.worstMs * c.pace / 1000.0);
        }
    }
    EXPECT_LT(worst, c.worstMs);
    EXPECT_NEAR(clock.framesPerSecond(), c.pace, c.pace * 0.002);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamClockFollows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// A stall much longer than any jitter starts the line over instead of bending it.
TEST(StreamClock, StartsOverAfterAStall)
{
    StreamClock clock(48000.0);
    const Clock::time_point start = Clock::now();
    auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    std::int64_t frame = 0;
    for (int n = 0; n < 400; ++n, frame += 240)
        clock.update(at(frame / 48000.0), frame);
    // The stream stood still for half a second, then goes on from where it was.
    const double resumedAt = frame / 48000.0 + 0.5;
    for (int n = 0; n < 100; ++n, frame += 240)
        clock.update(at(resumedAt + n * 240 / 48000.0), frame);
    const double offByMs =
        std::chrono::duration<double, std::milli>(clock.timeOf(double(frame)) - at(resumedAt + 100 * 240 / 48000.0))
            .count();
    EXPECT_NEAR(offByMs, 0.0, 0.1);
}

}  // namespace
