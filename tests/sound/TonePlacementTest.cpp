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

// Where what is queued cannot be written over, nothing goes nearer the read
// position than the end of what is queued, even a tone on its own.
TEST(Placement, NothingGoesNearerThanTheMinimumLeadEvenAlone)
{
    platform::PlacementRules rules;
    rules.leadFrames = 1920;
    rules.minLeadFrames = 24000;  // half a second queued
    const ToneClock::time_point calledAt = ToneClock::time_point{} + 1h;
    EXPECT_EQ(platform::PlaceTone(calledAt, 5000, rules, std::nullopt).frame, 5000 + 24000);
    const PlacedTone previous{calledAt - 150ms, 3000};
    const platform::Placement late = platform::PlaceTone(calledAt, 5000, rules, previous);
    EXPECT_EQ(late.frame, 5000 + 24000);
    EXPECT_TRUE(late.late);
}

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

// A run that lags its calls (a tone of it was late, or the lead has shrunk
// since) comes back towards them, never nearer the tone before than the run's
// shortest spacing; keys pressed slower than any pass, the slowest pass's
// (250 ms, 12000 frames). The tone before here went 200 ms (9600 frames) later
// than its lead, at 50000 + 1920 + 9600.
struct CatchUpCase {
    const char* name;
    std::chrono::milliseconds spacing;         // from the call before
    std::chrono::milliseconds shortestBefore;  // in the run up to the tone before
    std::int64_t previousFrame;
    std::int64_t readFrame;
    std::int64_t catchUpBeyond;
    std::int64_t frame;  // expected
    std::chrono::milliseconds shortestAfter;
};

const CatchUpCase kCatchUpCases[] = {
    {"KeysOneByOneComeBackToTheirCalls", 1200ms, 1200ms, 61520, 50000 + 57600, 0, 50000 + 57600 + 1920, 1200ms},
    {"APassKeepsItsDelay", 150ms, 150ms, 61520, 50000 + 7200, 0, 61520 + 7200, 150ms},
    {"APassCatchesUpWhatACallCameLate", 160ms, 150ms, 61520, 50000 + 7680, 0, 61520 + 7200, 150ms},
    {"QuickKeysKeepTheirShortSpacing", 100ms, 100ms, 61520, 50000 + 4800, 0, 61520 + 4800, 100ms},
    {"TheFirstSpacingOfARunIsItsShortest", 160ms, 1h, 61520, 50000 + 7680, 0, 61520 + 7680, 160ms},
    {"WithinTheReadPositionsUncertaintyTheSpacingIsKept", 160ms, 150ms, 11920, 17180, 960, 11920 + 7680, 150ms},
    {"BeyondItTheRunCatchesUp", 160ms, 150ms, 11920, 17180, 400, 11920 + 7200, 150ms},
};

class CatchUp : public ::testing::TestWithParam<CatchUpCase> {};

TEST_P(CatchUp, FollowsTheRules)
{
    const CatchUpCase& c = GetParam();
    platform::PlacementRules rules;
    rules.rate = 48000;
    rules.leadFrames = 1920;
    rules.minLeadFrames = 480;
    rules.catchUpBeyondFrames = c.catchUpBeyond;
    const ToneClock::time_point calledAt = ToneClock::time_point{} + 2h;
    const PlacedTone previous{calledAt - c.spacing, c.previousFrame, c.shortestBefore};
    const platform::Placement placed = platform::PlaceTone(calledAt, c.readFrame, rules, previous);
    EXPECT_EQ(placed.frame, c.frame);
    EXPECT_FALSE(placed.late);
    EXPECT_EQ(placed.shortestInRun, c.shortestAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatchUp, ::testing::ValuesIn(kCatchUpCases),
                         [](const ::testing::TestParamInfo<CatchUpCase>& info) { return info.param.name; });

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

namespace {

struct FramesCase {
    std::chrono::nanoseconds span;
    std::int64_t frames;  // at 48 kHz
};

// Whole milliseconds are whole frames, however long: the spacing of a pass's
// tones and of its pauses (4.15 s came out a frame long in floating point);
// a part of a frame is rounded up, so a tone never comes before its time.
TEST(FramesAtLeast, WholeMillisecondsAreExactAndPartsRoundUp)
{
    const FramesCase cases[] = {
        {0ns, 0},
        {180ms, 8640},
        {4150ms, 199200},
        {64150ms, 3079200},
        {250ms, 12000},
        {1s + 170ms, 56160},
        {20833ns, 1},
        {20834ns, 2},
        {1ns, 1},
        {3600s + 1ns, 172800001},
        {256s + 250ms, 12300000},
    };
    for (const FramesCase& c : cases)
        EXPECT_EQ(platform::FramesAtLeast(c.span, 48000), c.frames) << c.span.count() << " ns";
    for (int ms = 0; ms <= 300000; ms += 10)
        ASSERT_EQ(platform::FramesAtLeast(std::chrono::milliseconds(ms), 48000), std::int64_t(ms) * 48) << ms;
}

}  // namespace
