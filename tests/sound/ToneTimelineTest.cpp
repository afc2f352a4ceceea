// SPDX-License-Identifier: GPL-3.0-or-later
// The tone timeline's rules, told in milliseconds of a stream at 48 frames a
// millisecond: where tones go, what a late arrival moves, what is rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ToneTimeline.h"

namespace {

using namespace std::chrono_literals;
using platform::ToneClock;
using platform::ToneState;
using platform::ToneTimeline;

constexpr std::int64_t kPerMs = 48;
constexpr std::int64_t ms(std::int64_t n)
{
    return n * kPerMs;
}

platform::TimelineRules rules()
{
    platform::TimelineRules r;
    r.placement.rate = 48000;
    r.placement.leadFrames = ms(40);
    r.placement.minLeadFrames = ms(10);
    r.cycleFrames = ms(20);
    r.fadeFrames = 4;
    return r;
}

ToneTimeline::Samples toneOf(std::int64_t frames, float level = 0.5f)
{
    return std::make_shared<const std::vector<float>>(static_cast<std::size_t>(frames), level);
}

// One step of a story told to the timeline: a key (placed and sent at once,
// as the writer does), or the server's reply about the n-th key.
struct Step {
    enum Kind { Key, Reply } kind;
    std::int64_t atMs;        // Key: when it was called; Reply: where the server read when the tone arrived
    std::int64_t readsNowMs;  // Key: where the server reads; Reply: where it reads by now
    int tone = 0;             // Reply: which key (0 = the first)
};

struct Expected {
    std::int64_t startMs;
    ToneState state;
};

struct ArrivalCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Expected> tones;
};

Step key(std::int64_t calledMs, std::int64_t readMs)
{
    return {Step::Key, calledMs, readMs};
}
Step reply(int tone, std::int64_t readAtArrivalMs, std::int64_t readsNowMs)
{
    return {Step::Reply, readAtArrivalMs, readsNowMs, tone};
}

// Keys 150 ms apart, each tone 100 ms long; the first goes 40 ms ahead of the
// read position, the rest chain at 150 ms.
const ArrivalCase kArrivalCases[] = {
    {"AllOnTime",
     {key(0, 0), reply(0, 10, 10), key(150, 150), reply(1, 160, 160)},
     {{40, ToneState::OnTime}, {190, ToneState::OnTime}}},
    {"LateToneWrittenAgainWholeFromWhereTheServerRead", {key(0, 0), reply(0, 70, 75)}, {{70, ToneState::Rewritten}}},
    {"ToneReadPastWholeIsPlacedAfreshALeadAhead", {key(0, 0), reply(0, 130, 150)}, {{190, ToneState::Rewritten}}},
    {"ToneNearlyReadPastIsPlacedAfresh",
     // 120 + one 20 ms cycle is the first copy's end: nothing of it runs into a second.
     {key(0, 0), reply(0, 60, 120)},
     {{160, ToneState::Rewritten}}},
    {"TonesWrittenBeforeTheReplyMoveWithTheLateOne",
     {key(0, 0), key(150, 60), key(300, 80), reply(0, 70, 90), reply(1, 220, 100), reply(2, 370, 110)},
     {{70, ToneState::Rewritten}, {220, ToneState::OnTime}, {370, ToneState::OnTime}}},
    {"TwoTonesLateAtOnce",
     // The second arrives after the server read past even its moved start.
     {key(0, 0), key(150, 5), reply(0, 60, 65), reply(1, 230, 235)},
     {{60, ToneState::Rewritten}, {230, ToneState::Rewritten}}},
    {"ThreeHoldsInARow",
     {key(0, 0), reply(0, 50, 55), key(150, 160), reply(1, 220, 225), key(300, 310), reply(2, 380, 385)},
     {{50, ToneState::Rewritten}, {220, ToneState::Rewritten}, {380, ToneState::Rewritten}}},
    {"ALaterToneTooNearToMoveLeavesTheLateOneAsItArrived",
     // The next key came 20 ms after the first: chained 60 ms on, within 10 ms of where the server reads.
     {key(0, 0), key(20, 45), reply(0, 50, 52), reply(1, 55, 56)},
     {{40, ToneState::LeftAsArrived}, {60, ToneState::OnTime}}},
    {"ARunOfKeysAfterALateOneKeepsItsSpacingFromTheMovedOne",
     {key(0, 0), reply(0, 70, 75), key(150, 100), reply(1, 140, 140), key(300, 250), reply(2, 300, 300)},
     {{70, ToneState::Rewritten}, {220, ToneState::OnTime}, {370, ToneState::OnTime}}},
    {"AKeyAfterAStallStartsALeadAheadOfTheReadPosition",
     {key(0, 0), reply(0, 10, 10), key(150, 400), reply(1, 410, 410)},
     {{40, ToneState::OnTime}, {440, ToneState::OnTime}}},
};

class Arrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(Arrival, FollowsTheRules)
{
    const ArrivalCase& c = GetParam();
    ToneTimeline timeline(rules());
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    std::vector<ToneTimeline::Id> ids;
    for (const Step& step : c.steps) {
        if (step.kind == Step::Key) {
            const auto& tone =
                timeline.place(toneOf(ms(100)), origin + std::chrono::milliseconds(step.atMs), ms(step.readsNowMs));
            ids.push_back(tone.id);
            timeline.sent(tone.id);
        } else {
            timeline.arrived(ids.at(static_cast<std::size_t>(step.tone)), ms(step.atMs), ms(step.readsNowMs));
        }
    }
    ASSERT_EQ(timeline.tones().size(), c.tones.size());
    for (std::size_t i = 0; i < c.tones.size(); ++i) {
        const ToneTimeline::Tone& tone = timeline.tones()[i];
        EXPECT_EQ(tone.start, ms(c.tones[i].startMs)) << "tone " << i;
        EXPECT_STREQ(platform::ToneStateName(tone.state), platform::ToneStateName(c.tones[i].state)) << "tone " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Arrival, ::testing::ValuesIn(kArrivalCases),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) { return info.param.name; });

TEST(Arrival, SaysWhatMustBeWrittenAgain)
{
    ToneTimeline timeline(rules());
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    const auto first = timeline.place(toneOf(ms(100)), origin, 0).id;
    timeline.sent(first);
    const auto second = timeline.place(toneOf(ms(100)), origin + 150ms, ms(60)).id;
    timeline.sent(second);

    const ToneTimeline::Change change = timeline.arrived(first, ms(70), ms(90));
    EXPECT_TRUE(change.rewrite);
    EXPECT_EQ(change.from, ms(40));          // from where the first copy began
    EXPECT_EQ(change.until, ms(220 + 100));  // to the end of the moved tone after it
    EXPECT_EQ(timeline.lastEnd(), ms(320));
    EXPECT_FALSE(timeline.arrived(second, ms(200), ms(200)).rewrite);  // on time where it moved to
}

TEST(Placement, ALateToneIsPlacedAgainFromTheToneBeforeIt)
{
    ToneTimeline timeline(rules());
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    timeline.sent(timeline.place(toneOf(ms(100)), origin, 0).id);
    const auto& second = timeline.place(toneOf(ms(100)), origin + 150ms, ms(60));
    EXPECT_EQ(second.start, ms(190));
    // Held between choosing its place and writing it: the server read on past the chain.
    const auto& again = timeline.placeAgain(second.id, ms(185));
    EXPECT_EQ(again.start, ms(225));
    EXPECT_TRUE(again.late);
    EXPECT_EQ(timeline.lastEnd(), ms(325));
}

TEST(Render, TonesWholeSilenceBetweenAndTheToneBeforeFadedUnderAHead)
{
    platform::TimelineRules r = rules();
    r.placement.leadFrames = 2;
    r.placement.minLeadFrames = 0;
    ToneTimeline timeline(r);
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    timeline.place(toneOf(3, 0.5f), origin, 0);  // frames 2..4
    EXPECT_EQ(timeline.render(0, 7), (std::vector<std::int16_t>{0, 0, 16384, 16384, 16384, 0, 0}));
    // A second tone placed on its own over the first's tail: the first fades out under it.
    timeline.place(toneOf(10, 0.0f), origin + 10s, 1);  // frames 3..12
    const std::vector<std::int16_t> block = timeline.render(0, 8);
    EXPECT_EQ(block[2], 16384);
    EXPECT_EQ(block[3], 16384);  // the fade starts at full level...
    EXPECT_GT(block[3], block[4]);
    EXPECT_GT(block[4], 0);
    EXPECT_EQ(block[5], 0);  // ...the first tone ends on its own there
    // Any span renders the same frames.
    EXPECT_EQ(timeline.render(4, 6), (std::vector<std::int16_t>{block[4], block[5]}));
}

TEST(Render, ALongFadeEndsWithinItsFrames)
{
    platform::TimelineRules r = rules();
    r.placement.leadFrames = 0;
    r.placement.minLeadFrames = 0;
    ToneTimeline timeline(r);
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    timeline.place(toneOf(20, 0.5f), origin, 0);
    timeline.place(toneOf(8, 0.0f), origin + 10s, 10);
    const std::vector<std::int16_t> block = timeline.render(10, 18);
    EXPECT_EQ(block[0], 16384);
    EXPECT_GT(block[1], block[2]);
    EXPECT_GT(block[3], 0);
    for (std::size_t i = 4; i < block.size(); ++i)
        EXPECT_EQ(block[i], 0) << i;
}

TEST(Forget, PlayedTonesGoWhileAwaitedOnesStay)
{
    ToneTimeline timeline(rules());
    const ToneClock::time_point origin = ToneClock::time_point{} + 1h;
    const auto first = timeline.place(toneOf(ms(100)), origin, 0).id;
    timeline.sent(first);
    const auto second = timeline.place(toneOf(ms(100)), origin + 150ms, ms(10)).id;
    timeline.sent(second);
    timeline.forget(ms(400));
    EXPECT_EQ(timeline.tones().size(), 2u);  // no reply yet: a reply may still move them
    timeline.arrived(first, ms(10), ms(10));
    timeline.forget(ms(150));
    ASSERT_EQ(timeline.tones().size(), 1u);
    EXPECT_EQ(timeline.tones().front().id, second);
    // A forgotten tone still anchors the next key's spacing.
    timeline.arrived(second, ms(100), ms(100));
    timeline.forget(ms(400));
    EXPECT_TRUE(timeline.tones().empty());
    EXPECT_EQ(timeline.place(toneOf(ms(100)), origin + 300ms, ms(200)).start, ms(340));
}

}  // namespace
