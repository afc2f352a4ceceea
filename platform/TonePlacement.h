// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where in the stream a tone written ahead into a server's queue starts: a pure
// function of when it was asked for, where the server reads now and where the
// tone before it went.
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

using ToneClock = std::chrono::steady_clock;

struct PlacedTone {
    ToneClock::time_point calledAt;  // when play() was called for it
    std::int64_t frame;              // where in the stream it starts
    // The shortest spacing of calls in the run of keys up to this tone: a tone
    // that catches up on its run's lateness never comes nearer the one before.
    std::chrono::nanoseconds shortestInRun = std::chrono::nanoseconds::max();
};

struct PlacementRules {
    int rate = 48000;
    std::int64_t leadFrames = 0;     // a tone on its own starts this far ahead of the read position
    std::int64_t minLeadFrames = 0;  // nothing is written nearer the read position than this
    // Calls further apart than this belong to different runs of keys (a pass is
    // never slower than a tone in 2.5 s) and keep nothing of each other's spacing.
    std::chrono::nanoseconds sameRunWithin = std::chrono::seconds(3);
    // The slowest pace a pass is dialed at (the slider's longest delay): calls
    // further apart are keys pressed one by one, which may come back to their
    // own time after a late one however their spacing shrinks.
    std::chrono::nanoseconds slowestPass = std::chrono::milliseconds(250);
    // How far a chained tone may lie behind where it would go alone before it
    // counts as late and catches up: what the read position may be off by.
    std::int64_t catchUpBeyondFrames = 0;
};

// A tone starts `leadFrames` after where the server reads now, so a key is heard
// a constant time after its press; a tone soon after another keeps exactly the
// spacing of their calls (rounded up to a whole frame, so never before its delay
// is over), counted from where the other starts, as long as that is still far
// enough ahead of the read position. Where it is not (this program was held
// between the calls), it starts `leadFrames` ahead, later than the spacing asks.
// Where the spacing would put it later than it goes alone (a tone before it was
// late, or the lead has shrunk since), the run comes back towards its calls:
// the tone goes alone, but never nearer the one before than the run's shortest
// spacing (a pass's delay), so the latency of a late tone never accumulates.
struct Placement {
    std::int64_t frame;
    bool late;  // a tone of a run that could not keep the spacing of its call
    std::chrono::nanoseconds shortestInRun = std::chrono::nanoseconds::max();
};

// The frames `span` (not negative) lasts at `rate`, rounded up to a whole one.
std::int64_t FramesAtLeast(std::chrono::nanoseconds span, int rate);

Placement PlaceTone(ToneClock::time_point calledAt, std::int64_t readFrame, const PlacementRules& rules,
                    const std::optional<PlacedTone>& previous);

}  // namespace platform
