// SPDX-License-Identifier: GPL-3.0-or-later
// The server's cycle: up at each miss once the last change has taken hold, down a step after a quiet spell of running,
// never beyond its ends.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ServerCycle.h"

namespace {

using namespace std::chrono_literals;
using platform::ServerCycle;

// Replays timed misses and running reports into a ServerCycle and checks the level it ends on. The
// parameterised test feeds each row's events to missed or ran on made-up times, so a minute of
// running costs no waiting. Two plain tests cover the return values and how the durations within a
// level relate.
struct Event {
    enum Kind { Miss, Ran } kind;
    std::chrono::milliseconds at;
};

struct CycleCase {
    const char* name;
    std::vector<Event> events;
    std::size_t level;  // expected at the end
};

Event miss(std::chrono::milliseconds at)
{
    return {Event::Miss, at};
}

// Running for `from` to `to`, told every 100 ms as the server's requests would.
std::vector<Event> running(std::chrono::milliseconds from, std::chrono::milliseconds to)
{
    std::vector<Event> events;
    // Both ends are included: running(0ms, 29s) gives 291 reports, the last at 29 s.
    for (auto t = from; t <= to; t += 100ms)
        events.push_back({Event::Ran, t});
    return events;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rows pin the numbers down: a first miss goes from level 0 to 2 and a settled second one to
// 3, the top. After a miss at 1000 ms, one at 1399 ms is ignored and one at 1400 ms counts.
// Running from 1 s to 31 s steps 3 down to 2, while 29 s of it changes nothing.
const CycleCase kCases[] = {
    {"StartsShort", {}, 0},
    {"AMissAtTheShortestSkipsTheNext", {miss(1000ms)}, 2},
    {"MissesWithinTheSettlingTimeAreTheOldCyclesOwn", {miss(1000ms), miss(1100ms), miss(1399ms)}, 2},
    {"AMissAfterTheStepTookHoldStepsAgain", {miss(1000ms), miss(1400ms)}, 3},
    {"NeverLongerThanTheLongest", {miss(0ms), miss(1s), miss(2s), miss(3s), miss(4s)}, 3},
    {"AQuietSpellOfRunningStepsDown", std::vector<Event>{miss(0ms), miss(1s)} + running(1s, 31s), 2},
    {"TwoQuietSpellsStepDownTwice", std::vector<Event>{miss(0ms)} + running(0ms, 61s), 0},
    {"LessThanASpellKeepsTheLevel", std::vector<Event>{miss(0ms)} + running(0ms, 29s), 2},
    {"AMissStartsTheSpellAgain",
     std::vector<Event>{miss(0ms)} + running(0ms, 20s) + std::vector<Event>{miss(20s)} + running(20s, 45s), 3},
    // Corked for a minute: time nobody ran does not count as quiet.
    {"TimeCorkedIsNotQuietTime", std::vector<Event>{miss(0ms)} + running(0ms, 10s) + running(70s, 80s), 2},
    {"NeverShorterThanTheShortest", running(0ms, 100s), 0},
};

class Cycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(Cycle, FollowsTheEvidence)
{
    const CycleCase& c = GetParam();
    ServerCycle cycle;
    // The added hour keeps an event at 0 ms distinct from a default-constructed time point.
    const ServerCycle::Clock::time_point origin = ServerCycle::Clock::time_point{} + 1h;
    for (const Event& e : c.events) {
        if (e.kind == Event::Miss)
            cycle.missed(origin + e.at);
        else
            cycle.ran(origin + e.at);
    }
    EXPECT_EQ(cycle.index(), c.level);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cycle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return info.param.name; });

TEST(Cycle, SaysWhenTheBufferMustFollow)
{
    ServerCycle cycle;
    const ServerCycle::Clock::time_point origin = ServerCycle::Clock::time_point{} + 1h;
    EXPECT_TRUE(cycle.missed(origin));
    // Only 100 ms after the step, so the level stays and the result is false; the single step
    // taken is the one whose request is 85 ms.
    EXPECT_FALSE(cycle.missed(origin + 100ms));
    EXPECT_FALSE(cycle.ran(origin + 100ms));
    EXPECT_EQ(cycle.level().request, 85ms);
}

TEST(Cycle, EveryLevelLeadsByMoreThanItsCycleAndQueuesMoreThanItsLead)
{
    for (const ServerCycle::Level& level : ServerCycle::kLevels) {
        EXPECT_GT(level.lead, level.request);
        EXPECT_LT(level.minLead, level.lead);
        EXPECT_GE(level.queue, level.lead + 2 * level.request);
    }
}

}  // namespace
