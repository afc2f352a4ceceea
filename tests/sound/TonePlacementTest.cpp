// SPDX-License-Identifier: GPL-3.0-or-later
// Where a tone written ahead goes: a pure function, checked without a device.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/TonePlacement.h"

namespace {

using namespace std::chrono_literals;
using platform::PlacedTone;
using platform::ToneClock;

struct PlacementCase {
    const char* name;
    std::optional<std::chrono::milliseconds> previousCalledBefore;  // how long before this call
    std::int64_t previousFrame;
    std::int64_t readFrame;
    std::int64_t frame;  // expected
    bool late;
};

// 48 frames a millisecond; a tone alone goes 40 ms (1920 frames) ahead of the
// read position, a chained one may come as near as 10 ms (480 frames).
const PlacementCase kPlacementCases[] = {
    {"FirstToneGoesItsLeadAhead", std::nullopt, 0, 10000, 11920, false},
    {"NextToneKeepsTheCallsSpacing", 150ms, 11920, 17100, 11920 + 7200, false},
    {"ChainedToneMayComeNearerThanTheLead", 150ms, 11920, 18500, 11920 + 7200, false},
    {"ChainTooNearTheReadPositionAfterAStallStartsAfresh", 150ms, 11920, 19000, 19000 + 1920, true},
    {"ToneLongAfterTheLastIsARunOfItsOwn", 3000ms, 0, 200000, 201920, false},
    {"ChainedToneNeverEarlierThanItsCall", 100ms, 50000, 52000, 50000 + 4800, false},
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FollowsTheRules)
{
    const PlacementCase& c = GetParam();
    platform::PlacementRules rules;
    rules.rate = 48000;
    rules.leadFrames = 1920;
    rules.minLeadFrames = 480;
    const ToneClock::time_point calledAt = ToneClock::time_point{} + 1h;
    std::optional<PlacedTone> previous;
    if (c.previousCalledBefore)
        previous = PlacedTone{calledAt - *c.previousCalledBefore, c.previousFrame};
    const platform::Placement placed = platform::PlaceTone(calledAt, c.readFrame, rules, previous);
    EXPECT_EQ(placed.frame, c.frame);
    EXPECT_EQ(placed.late, c.late);
}

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(kPlacementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(Placement, SpacingIsRoundedUpToAWholeFrame)
{
    platform::PlacementRules rules;
    rules.leadFrames = 1920;
    const ToneClock::time_point calledAt = ToneClock::time_point{} + 1h;
    // 150.01 ms is 7200.48 frames: the tone goes on the 7201st, never before.
    const PlacedTone previous{calledAt - 150010us, 1000};
    EXPECT_EQ(platform::PlaceTone(calledAt, 0, rules, previous).frame, 1000 + 7201);
}

}  // namespace
