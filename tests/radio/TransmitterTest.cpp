// SPDX-License-Identifier: GPL-3.0-or-later
// The keying thread's timing against a keyer that records when it was keyed
// and released: the lead-in before the first tone, the tail after the last
// one heard, a run of passes held keyed, the time-out, a failing or slow rig.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "radio/Transmitter.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each figure is held to its time within 50 ms: the most a release may be
// late, and room for a keying thread that a busy machine wakes late.

struct Change {
    bool keyed;
    Clock::time_point at;
};

struct Record {
    std::mutex mutex;
    std::vector<Change> changes;
    std::vector<Change> list()
    {
        std::lock_guard lock(mutex);
        return changes;
    }
};

class RecordingKeyer : public radio::Keyer {
public:
    RecordingKeyer(std::shared_ptr<Record> record, std::chrono::milliseconds delay = 0ms, std::string failKey = {})
        : record_(std::move(record)), delay_(delay), failKey_(std::move(failKey))
    {}
    std::string open() override { return {}; }
    std::string set(bool keyed) override
    {
        std::this_thread::sleep_for(delay_);
        if (keyed && !failKey_.empty())
            return failKey_;
        std::lock_guard lock(record_->mutex);
        record_->changes.push_back({keyed, Clock::now()});
        return {};
    }

private:
    std::shared_ptr<Record> record_;
    std::chrono::milliseconds delay_;
    std::string failKey_;
};

radio::PttSettings timing(int leadInMs, int tailMs, int timeOutS = 60)
{
    radio::PttSettings s;
    s.method = radio::PttMethod::Rigctld;
    s.leadInMs = leadInMs;
    s.tailMs = tailMs;
    s.timeOutS = timeOutS;
    return s;
}

long long ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

TEST(Transmitter, KeysTheLeadInBeforeThePassAndReleasesTheTailAfterTheLastToneHeard)
{
    const struct {
        int leadIn;
        int tail;
        std::chrono::milliseconds slowRig;
    } cases[] = {{300, 100, 0ms}, {0, 0, 0ms}, {150, 250, 0ms}, {300, 100, 120ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE("lead-in " + std::to_string(c.leadIn) + ", tail " + std::to_string(c.tail) + ", rig " +
                     std::to_string(c.slowRig.count()) + " ms");
        auto record = std::make_shared<Record>();
        radio::Transmitter tx(std::make_unique<RecordingKeyer>(record, c.slowRig), timing(c.leadIn, c.tail));
        EXPECT_TRUE(record->list().empty()) << "keyed before any pass";
        ASSERT_EQ(tx.keyForPass(), "");
        const auto mayPlay = Clock::now();
        ASSERT_EQ(record->list().size(), 1u);
        EXPECT_TRUE(record->list()[0].keyed);
        EXPECT_GE(ms(mayPlay - record->list()[0].at), c.leadIn);
        EXPECT_LE(ms(mayPlay - record->list()[0].at), c.leadIn + 50);
        // Tones heard until 400 ms from now; the pass hands its last over at once.
        const auto heard = Clock::now() + 400ms;
        tx.toneHeardUntil(heard - 200ms);
        tx.toneHeardUntil(heard);
        tx.passEnded();
        EXPECT_TRUE(tx.keyed());
        ASSERT_TRUE(tx.waitUntilReleased(5s));
        const std::vector<Change> changes = record->list();
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_FALSE(changes[1].keyed);
        // Released by the rig once asked: asked the tail after the last tone.
        const auto asked = changes[1].at - c.slowRig;
        EXPECT_GE(ms(asked - heard), c.tail);
        EXPECT_LE(ms(asked - heard), c.tail + 50);
    }
}

TEST(Transmitter, ARunOfPassesStaysKeyedUntilTheTailAfterTheLast)
{
    auto record = std::make_shared<Record>();
    radio::Transmitter tx(std::make_unique<RecordingKeyer>(record), timing(100, 150));
    Clock::time_point lastHeard;
    for (int key = 0; key < 5; ++key) {
        ASSERT_EQ(tx.keyForPass(), "");
        lastHeard = Clock::now() + 100ms;
        tx.toneHeardUntil(lastHeard);
        tx.passEnded();
        // The next key comes before the tail is over.
        std::this_thread::sleep_for(180ms);
    }
    ASSERT_TRUE(tx.waitUntilReleased(5s));
    const std::vector<Change> changes = record->list();
    ASSERT_EQ(changes.size(), 2u) << "released between the keys";
    EXPECT_GE(ms(changes[1].at - lastHeard), 150);
    EXPECT_LE(ms(changes[1].at - lastHeard), 200);
}

TEST(Transmitter, TheTimeOutReleasesAndSaysSo)
{
    auto record = std::make_shared<Record>();
    std::mutex mutex;
    int told = 0;
    radio::Transmitter::Events events;
    events.timedOut = [&] {
        std::lock_guard lock(mutex);
        ++told;
    };
    radio::Transmitter tx(std::make_unique<RecordingKeyer>(record), timing(0, 100, 1), events);
    ASSERT_EQ(tx.keyForPass(), "");
    tx.toneHeardUntil(Clock::now() + 10s);  // a pass far longer than the time-out
    ASSERT_TRUE(tx.waitUntilReleased(3s));
    EXPECT_TRUE(tx.timedOut());
    const std::vector<Change> changes = record->list();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_GE(ms(changes[1].at - changes[0].at), 1000);
    EXPECT_LE(ms(changes[1].at - changes[0].at), 1050);
    std::this_thread::sleep_for(20ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(told, 1);
}

TEST(Transmitter, ARigThatCannotKeyFailsThePassWithItsReason)
{
    auto record = std::make_shared<Record>();
    radio::Transmitter tx(std::make_unique<RecordingKeyer>(record, 0ms, "rig says no"), timing(300, 100));
    EXPECT_EQ(tx.keyForPass(), "rig says no");
    EXPECT_FALSE(tx.keyed());
    EXPECT_TRUE(record->list().empty());
}

TEST(Transmitter, AHungRigNeitherHoldsTheWaitingPassForeverNorStopsItsWindow)
{
    auto record = std::make_shared<Record>();
    radio::Transmitter tx(std::make_unique<RecordingKeyer>(record, 7000ms), timing(0, 0));
    int rounds = 0;
    const auto start = Clock::now();
    const std::string why = tx.keyForPass([&] { ++rounds; });
    EXPECT_NE(why, "");
    EXPECT_LE(ms(Clock::now() - start), 5100);
    // The caller's window was given its turn all along.
    EXPECT_GT(rounds, 100);
}

TEST(Transmitter, GoingReleasesAKeyedRadioAtOnce)
{
    auto record = std::make_shared<Record>();
    {
        radio::Transmitter tx(std::make_unique<RecordingKeyer>(record), timing(0, 1000));
        ASSERT_EQ(tx.keyForPass(), "");
        tx.toneHeardUntil(Clock::now() + 5s);
    }
    const std::vector<Change> changes = record->list();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].keyed);
    EXPECT_LE(ms(changes[1].at - changes[0].at), 100);
}

}  // namespace

namespace {

// A sound server starved on a busy machine plays later than it said: the
// output's word that the last tone was heard holds the radio keyed, and the
// tail counts from then.
TEST(Transmitter, AnOutputThatPlaysLateHoldsTheReleaseUntilItSaysTheToneWasHeard)
{
    const struct {
        std::chrono::milliseconds late;
        long long tail;
    } cases[] = {{0ms, 100}, {300ms, 100}, {600ms, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("heard " + std::to_string(c.late.count()) + " ms late");
        auto record = std::make_shared<Record>();
        radio::Transmitter tx(std::make_unique<RecordingKeyer>(record), timing(0, int(c.tail)));
        ASSERT_EQ(tx.keyForPass(), "");
        const auto said = Clock::now() + 200ms;
        const auto heardAt = said + c.late;
        tx.passEnded(said, [heardAt] { return Clock::now() >= heardAt; });
        ASSERT_TRUE(tx.waitUntilReleased(5s));
        const std::vector<Change> changes = record->list();
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_GE(ms(changes[1].at - heardAt), c.tail);
        EXPECT_LE(ms(changes[1].at - heardAt), c.tail + 50);
    }
}

// An output that never says so is waited for a second at most.
TEST(Transmitter, AnOutputThatNeverSaysHeardIsWaitedForASecondAtMost)
{
    auto record = std::make_shared<Record>();
    radio::Transmitter tx(std::make_unique<RecordingKeyer>(record), timing(0, 100));
    ASSERT_EQ(tx.keyForPass(), "");
    const auto said = Clock::now() + 100ms;
    tx.passEnded(said, [] { return false; });
    ASSERT_TRUE(tx.waitUntilReleased(5s));
    const std::vector<Change> changes = record->list();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_GE(ms(changes[1].at - said), 1100);
    EXPECT_LE(ms(changes[1].at - said), 1150);
}

}  // namespace
