// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long a cycle the sound server is asked to read our stream in, and what
// follows from it: how far ahead a tone is written and how much is kept
// queued. A short cycle answers a key soonest; a server that misses its cycles
// (its processes not scheduled in time on a busy machine, without real-time
// priority) leaves holes in a tone, and a longer cycle gives it the slack to
// keep up. So the cycle starts short, grows at each sign of a miss (from the
// shortest straight past the next) and shrinks a step after a long spell of running without one. Pure: told the
// evidence and the time, it says the level.
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace platform {

class ServerCycle {
public:
    using Clock = std::chrono::steady_clock;
    using ms = std::chrono::milliseconds;

    struct Level {
        ms request;  // the server asks for more each time it has played this much
        ms lead;     // a tone on its own is written this far ahead of where the server reads
        ms minLead;  // a tone chained to the one before comes no nearer the read position
        ms queue;    // what the server keeps queued: longer than any hold we ride out
    };
    // The lead covers one cycle of the server's reading (it takes a cycle at a
    // time) and 20 ms for the write's way to the server and our estimate of
    // where it reads; the longest keeps every tone whole on two cores at load 15.
    static constexpr std::array<Level, 4> kLevels{{
        {ms(20), ms(40), ms(10), ms(300)},
        {ms(40), ms(60), ms(20), ms(300)},
        {ms(85), ms(105), ms(40), ms(400)},
        {ms(170), ms(190), ms(85), ms(600)},
    }};
    // A rise takes a few of the new cycles to take hold; a miss within that
    // time is still the old cycle's.
    static constexpr ms kSettle{400};
    // Running this long without a miss brings the cycle a step down.
    static constexpr std::chrono::seconds kQuietSpell{30};

    // True if the level changed: the stream's buffer must follow it.
    bool missed(Clock::time_point now);
    // The stream ran (was not corked) up to `now`. Time between two calls
    // longer than a second was not running time (corked, or nobody asked).
    bool ran(Clock::time_point now);

    std::size_t index() const { return index_; }
    const Level& level() const { return kLevels[index_]; }

private:
    std::size_t index_ = 0;
    std::optional<Clock::time_point> changedAt_;
    std::optional<Clock::time_point> lastRan_;
    Clock::duration quietFor_{0};
};

}  // namespace platform
