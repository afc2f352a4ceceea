// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where every tone of a stream written ahead into a server's queue lies, and
// what the stream holds at any frame. Pure: it is told where the server reads
// and when it confirms a tone's arrival, and decides where tones go, which
// move when one arrived late, and renders any span of frames from that.
// An output has one writer that places tones here and writes what it renders.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/TonePlacement.h"

namespace platform {

// Every output alike: the tone before is faded out over this under the head of
// a tone that starts on it, so the cut does not click.
inline constexpr std::chrono::milliseconds kToneFade{3};
// A silence this long stops (corks) an output's stream, so an idle window
// wakes nobody: longer than the pause between two numbers dialed one after
// the other, so a dialing session is not stopped and started at every number.
inline constexpr std::chrono::seconds kIdleStreamStops{5};

// What became of a tone. A tone is placed, then sent; the server's reply to
// the timing request behind it finds it on time or late. A late tone is
// written again whole (rewritten); the tones sent after it before that reply
// move later with it (moved) and are judged again by their own replies. A
// late tone that cannot move without repeating the head of a tone after it
// stays as it arrived. Once the server has read past its end a tone is played
// and forgotten.
enum class ToneState { Placed, Sent, Moved, OnTime, Rewritten, LeftAsArrived, Played };

struct TimelineRules {
    PlacementRules placement;  // rate, lead, minimum lead, what counts as one run of keys
    // The server reads this much at a time: a second copy of a late tone written
    // where the server read only runs into the first while the server is more
    // than this short of the first copy's end.
    std::int64_t cycleFrames = 0;
    int fadeFrames = 1;  // the tone before is faded out under a tone's head over this many
};

class ToneTimeline {
public:
    using Id = std::uint64_t;
    using Samples = std::shared_ptr<const std::vector<float>>;

    struct Tone {
        Id id = 0;
        Samples samples;
        ToneClock::time_point calledAt;
        std::int64_t start = 0;
        ToneState state = ToneState::Placed;
        bool late = false;  // placed later than its call's spacing asked (this program was held)

        std::int64_t end() const { return start + static_cast<std::int64_t>(samples->size()); }
    };

    explicit ToneTimeline(const TimelineRules& rules);
    // New leads and cycle, for the tones placed and judged from now on.
    void setRules(const TimelineRules& rules) { rules_ = rules; }
    const TimelineRules& rules() const { return rules_; }

    // Places a tone asked for at `calledAt` while the server reads at
    // `readFrame`: a lead ahead, or chained to the tone before at exactly the
    // spacing of their calls.
    const Tone& place(Samples samples, ToneClock::time_point calledAt, std::int64_t readFrame);
    // Places the latest tone again where the server reads now: its place was
    // chosen too long before it could be written.
    const Tone& placeAgain(Id id, std::int64_t readFrame);
    // The tone has gone to the server with a request to confirm its arrival.
    void sent(Id id);

    // What a reply changed: the stream from `from` on must be written again
    // (up to `until`, at least); nothing when `rewrite` is false.
    struct Change {
        bool rewrite = false;
        std::int64_t from = 0;
        std::int64_t until = 0;
    };
    // The server's reply about tone `id`: it had read to `readAtArrival` when
    // the tone arrived, and reads at `readsNow` by now. A tone whose start it
    // had read past is written again whole from there, or, where the server
    // will have read past the first copy by the time the second arrives, a lead
    // ahead of where it reads now; the tones after it move with it, each keeping
    // its spacing, unless one of them may have begun already.
    Change arrived(Id id, std::int64_t readAtArrival, std::int64_t readsNow);

    // The frames [from, from + out.size()) as the stream holds them: each tone
    // whole from its start, the tone before faded out under its head, silence
    // elsewhere.
    void render(std::int64_t from, std::span<std::int16_t> out) const;
    std::vector<std::int16_t> render(std::int64_t from, std::int64_t until) const;

    // The server has read to `readFrame`: tones that ended before it, and
    // whose arrival is not awaited, are played and forgotten.
    void forget(std::int64_t readFrame);

    // The latest tone placed, while it is remembered.
    const Tone* latest() const;
    // Where the last tone placed ends (0 before any).
    std::int64_t lastEnd() const { return lastEnd_; }
    const std::deque<Tone>& tones() const { return tones_; }
    const Tone* find(Id id) const;

private:
    Tone* findMutable(Id id);
    static void move(Tone& tone, ToneState to);

    TimelineRules rules_;
    std::deque<Tone> tones_;            // oldest first, starts in order
    std::optional<PlacedTone> anchor_;  // the latest tone, which a next one chains to
    Id anchorId_ = 0;
    std::optional<PlacedTone> chainedTo_;  // the tone the latest one was chained to
    std::int64_t lastEnd_ = 0;
    Id nextId_ = 1;
};

const char* ToneStateName(ToneState state);

}  // namespace platform
