// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

#include "platform/PipeWireDaemon.h"
#include "platform/ServerCycle.h"
#include "platform/SoundTexts.h"
#include "platform/ToneTimeline.h"

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = PulseOutput::Clock;

constexpr int kFrameBytes = 2;  // 16-bit mono
// The server's cycle, the lead and the queue follow ServerCycle's level: a
// short cycle while the server keeps up, longer when it misses its cycles.
// A block written this long after its place was chosen could come behind where
// the server reads; it is placed afresh.
constexpr auto kPlacementKeeps = 5ms;
// How often the server's reading is held against the clock while the stream
// runs, and how far behind (beyond one cycle) it may fall before the queue is
// dropped in a silence to catch up.
constexpr auto kLagCheckEvery = 250ms;
constexpr auto kLagTolerated = 20ms;
constexpr auto kCatchUpAfter = 1s;
// A key that comes while the queue is being dropped waits this long at most to
// learn where the stream now ends.
constexpr auto kCatchUpWait = 200ms;
// A server that leaves a request unanswered this long is taken for lost: far
// longer than a busy machine keeps it waiting, far shorter than a user waits.
constexpr auto kServerAnswersWithin = 2s;
// How long the first tone after an uncork waits for the server to say where it reads.
constexpr auto kTimingWait = 30ms;

std::size_t framesOf(Clock::duration d)
{
    return static_cast<std::size_t>(std::llround(std::chrono::duration<double>(d).count() * PulseOutput::kRate));
}

std::uint32_t bytesOf(Clock::duration d)
{
    return static_cast<std::uint32_t>(framesOf(d) * kFrameBytes);
}

}  // namespace

struct PulseOutput::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::atomic<bool> lost{false};
    std::atomic<bool> corked{false};
    std::atomic<std::uint64_t> tones{0};
    std::atomic<std::uint64_t> late{0};
    std::atomic<std::uint64_t> requests{0};
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<std::int64_t> lastLatencyNs{0};
    // The sink's own latency behind where the server reads, as it last told;
    // and when the latest tone will have been heard to its end.
    std::atomic<std::int64_t> sinkLatencyUs{0};
    std::atomic<std::int64_t> lastHeardNs{0};
    // When the server's requests first showed it had read past the latest
    // tone's end (0: not yet).
    std::atomic<std::int64_t> readPastLastEndNs{0};
    // Where the server's last request said it read, when, and the cycle it
    // reads in; and where the latest tone ends: how far it may have read since.
    std::atomic<std::int64_t> toldFrame{0};
    std::atomic<std::int64_t> toldAtNs{0};
    std::atomic<std::int64_t> cycleFramesNow{0};
    std::atomic<std::int64_t> lastEndFrame{0};

    // Under the loop's lock. Frames count from the stream's start; we are its
    // only writer, so where the server's write position is, we know exactly.
    std::int64_t written = 0;
    // Where the server read when it last asked for data, and when that was: it
    // asks for what keeps the queue at its length, so it read the queue's length
    // behind what we have written once we answer.
    std::int64_t readAtRequest = 0;
    Clock::time_point requestedAt{};
    Clock::time_point lastToneEnds{};
    // Only PipeWire's pulse layer reads at the pace its graph plays: PulseAudio
    // reads ahead by as much as its sink's latency, which changes as streams
    // come and go, and rewinds; its reading says nothing of lost cycles.
    bool readsAtThePlayingPace = false;
    // Where every tone lies and what the stream holds; this writer places
    // tones in it and writes what it renders.
    ServerCycle cycle;
    ToneTimeline timeline{timelineRules(cycle.level())};
    std::atomic<std::int64_t> leadNs{0};
    std::atomic<int> queueFrames{0};
    std::atomic<int> cycleMs{0};
    std::atomic<std::uint64_t> misses{0};
    std::atomic<std::uint64_t> catchUps{0};
    // Where the server read at a known time: from there it should read on in
    // real time. When it missed cycles its pulse layer played silence for us
    // in them and keeps our queue, so everything after comes later by as much,
    // for good; found in a silence, the queue is dropped to catch up.
    struct ClockAnchor {
        std::int64_t frame = 0;
        Clock::time_point at;
    };
    std::optional<ClockAnchor> anchor;
    bool serverInfoArrived = false;
    static void serverInfo(pa_context*, const pa_server_info* info, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (info != nullptr && info->server_name != nullptr)
            self->readsAtThePlayingPace = std::strstr(info->server_name, "PipeWire") != nullptr;
        self->timeline.setRules(self->timelineRules(self->cycle.level()));
        self->serverInfoArrived = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
    // Whether the sink asked for is there: 0 not yet known, 1 there, -1 not.
    int sinkFound = 0;
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (info != nullptr)
            self->sinkFound = 1;
        else if (eol != 0 && self->sinkFound == 0)
            self->sinkFound = -1;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
    std::int64_t lagCounted = 0;  // frames of lag already taken as a miss
    Clock::time_point lastLagCheck{};
    bool lagCheckPending = false;
    bool catchingUp = false;
    // Tones written, oldest first, whose arrival the server has yet to confirm.
    // A hold of this program between placing a tone and libpulse's thread
    // sending it (both ours, both held alike) lets the server read past where
    // the tone was to start; the reply to a timing request sent right behind
    // the tone says where it read when the tone arrived.
    struct Awaited {
        ToneTimeline::Id tone = 0;
        Clock::time_point askedAt;
    };
    std::deque<Awaited> unconfirmed;
    // When the oldest unanswered request was made (0: none). A server that was
    // stopped sends no word of it; one that leaves a request unanswered this
    // long counts as lost, and its stream goes before it can play stale tones.
    std::atomic<std::int64_t> awaitingSinceNs{0};
    std::atomic<std::uint64_t> rewritten{0};
    std::atomic<std::int64_t> holdNextWriteMs{0};
    // For tests: a tone's block kept back until the next tone is written.
    std::atomic<bool> deferNextSend{false};
    struct DeferredBlock {
        ToneTimeline::Id tone = 0;
        std::vector<std::int16_t> block;
        std::int64_t blockStart = 0;
    };
    std::optional<DeferredBlock> deferred;

    TimelineRules timelineRules(const ServerCycle::Level& level) const
    {
        TimelineRules rules;
        rules.placement.rate = kRate;
        rules.placement.leadFrames = static_cast<std::int64_t>(framesOf(level.lead));
        rules.placement.minLeadFrames = static_cast<std::int64_t>(framesOf(level.minLead));
        rules.cycleFrames = static_cast<std::int64_t>(framesOf(level.request));
        // Our estimate of where the server reads runs up to a cycle ahead of
        // it; PulseAudio's reading runs ahead of its playing by up to what it
        // holds queued, so only a run later than that is late there.
        rules.placement.catchUpBeyondFrames =
            readsAtThePlayingPace ? rules.cycleFrames : static_cast<std::int64_t>(framesOf(level.queue));
        rules.fadeFrames = static_cast<int>(framesOf(kToneFade));
        return rules;
    }

    // Where the server reads now, as far as we can tell: it goes on reading in
    // real time from where it last asked, unless the stream is corked. Never
    // later than what it can have read.
    std::int64_t readEstimate(Clock::time_point now) const
    {
        std::int64_t frame = readAtRequest;
        if (!corked.load() && now > requestedAt)
            frame += static_cast<std::int64_t>(framesOf(now - requestedAt));
        return std::min(frame, written);
    }

    static void contextChanged(pa_context* c, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
            self->lost.store(true);
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void streamChanged(pa_stream* s, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
            self->lost.store(true);
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void underflow(pa_stream*, void* user)
    {
        auto* self = static_cast<State*>(user);
        self->underruns.fetch_add(1);
        self->serverMissed(Clock::now());
    }

    // Under the lock: the server missed its cycle; a longer one is asked for.
    void serverMissed(Clock::time_point now)
    {
        misses.fetch_add(1, std::memory_order_relaxed);
        if (cycle.missed(now))
            applyCycle();
    }

    // The buffer the server keeps for us, and the leads tones are placed by, as
    // the cycle's level has them.
    pa_buffer_attr bufferAttr() const
    {
        const ServerCycle::Level& level = cycle.level();
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = bytesOf(level.queue);
        attr.prebuf = 0;  // plays from the first byte; the queue never runs dry by design
        attr.minreq = bytesOf(level.request);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        return attr;
    }

    void applyCycle()
    {
        const ServerCycle::Level& level = cycle.level();
        timeline.setRules(timelineRules(level));
        leadNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(level.lead).count());
        queueFrames.store(static_cast<int>(framesOf(level.queue)));
        cycleMs.store(static_cast<int>(level.request.count()));
        if (stream == nullptr || pa_stream_get_state(stream) != PA_STREAM_READY)
            return;
        const pa_buffer_attr attr = bufferAttr();
        if (pa_operation* op = pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // The server's own account of where it reads, asked for after an uncork.
    bool timingArrived = false;
    static void timingUpdated(pa_stream* s, int success, void* user)
    {
        auto* self = static_cast<State*>(user);
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        if (info != nullptr && info->read_index_corrupt == 0) {
            self->readAtRequest = info->read_index / kFrameBytes;
            self->requestedAt = Clock::now();
            self->sinkLatencyUs.store(static_cast<std::int64_t>(info->sink_usec));
        }
        self->timingArrived = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // The server has played some of the queue: silence goes in behind it. After a
    // long enough silence the stream is corked instead of being fed for nothing.
    static void request(pa_stream* s, size_t nbytes, void* user)
    {
        auto* self = static_cast<State*>(user);
        self->requests.fetch_add(1, std::memory_order_relaxed);
        while (nbytes > 0) {
            void* data = nullptr;
            size_t n = nbytes;
            if (pa_stream_begin_write(s, &data, &n) < 0 || data == nullptr || n == 0)
                break;
            n -= n % kFrameBytes;
            std::memset(data, 0, n);
            if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            self->written += static_cast<std::int64_t>(n / kFrameBytes);
            nbytes -= std::min(n, nbytes);
        }
        // The request says where the server read when it sent it. One handled
        // late (this program was held, and several came at once) is old news:
        // where the server reads is then better told by the last estimate carried
        // on in real time, which the requests may pull back only as fast as the
        // server's clock can lag ours (1 %).
        const auto now = Clock::now();
        const std::int64_t told = self->written - static_cast<std::int64_t>(framesOf(self->cycle.level().queue));
        const std::int64_t carried =
            self->readEstimate(now) - static_cast<std::int64_t>(framesOf((now - self->requestedAt) / 100));
        self->readAtRequest = std::max(told, carried);
        self->requestedAt = now;
        // The server asked for more after reading past the latest tone's end:
        // it has it all, whatever our clock guessed (a starved server plays late).
        if (self->readPastLastEndNs.load() == 0 && told >= self->timeline.lastEnd())
            self->readPastLastEndNs.store(now.time_since_epoch().count());
        self->toldFrame.store(told);
        self->toldAtNs.store(now.time_since_epoch().count());
        self->cycleFramesNow.store(static_cast<std::int64_t>(framesOf(self->cycle.level().request)));
        if (self->readsAtThePlayingPace && !self->corked.load() && !self->lagCheckPending && !self->catchingUp &&
            now - self->lastLagCheck >= kLagCheckEvery) {
            if (pa_operation* op = pa_stream_update_timing_info(s, &State::lagChecked, self)) {
                pa_operation_unref(op);
                self->lagCheckPending = true;
            }
        }
        // Running time with no tone ahead counts towards a quiet spell; the
        // cycle comes down only between tones, never under one.
        if (!self->corked.load() && self->timeline.lastEnd() < self->readEstimate(now) && self->cycle.ran(now))
            self->applyCycle();
        if (!self->corked.load() && Clock::now() - self->lastToneEnds > kIdleStreamStops) {
            self->corked.store(true);
            if (pa_operation* op = pa_stream_cork(s, 1, &State::corkTookHold, self))
                pa_operation_unref(op);
        }
    }

    // The server went on reading until the cork reached it, on a busy machine for
    // a good many cycles; where it stopped, it says once more. A key that uncorks
    // the stream then places its tone from there even when the server is too slow
    // to answer the uncork in time, rather than behind where the server reads.
    static void corkTookHold(pa_stream* s, int success, void* user)
    {
        if (success == 0)
            return;
        if (pa_operation* op = pa_stream_update_timing_info(s, &State::timingUpdated, user))
            pa_operation_unref(op);
    }

    // How far the server's reading has fallen behind the clock since the anchor.
    static void lagChecked(pa_stream* s, int success, void* user)
    {
        auto* self = static_cast<State*>(user);
        self->lagCheckPending = false;
        const auto now = Clock::now();
        self->lastLagCheck = now;
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        if (info == nullptr || info->read_index_corrupt != 0 || self->corked.load() || self->catchingUp)
            return;
        const std::int64_t readFrame = info->read_index / kFrameBytes;
        // When the server read there: a reply that waited for us (this program
        // was held) is older than now, and the server read on meanwhile.
        const pa_usec_t age = pa_timeval_age(&info->timestamp);
        const auto readAt = now - std::chrono::microseconds(std::min<pa_usec_t>(age, 10'000'000));
        if (!self->anchor) {
            self->anchor = ClockAnchor{readFrame, readAt};
            return;
        }
        const std::int64_t lag =
            self->anchor->frame + static_cast<std::int64_t>(framesOf(readAt - self->anchor->at)) - readFrame;
        const auto cycleFrames = static_cast<std::int64_t>(framesOf(self->cycle.level().request));
        // Further behind than two of its cycles (and what a rewind of PulseAudio
        // takes back), the server has missed some: it reads slower than the clock.
        const auto tolerated = static_cast<std::int64_t>(framesOf(kLagTolerated));
        if (lag - self->lagCounted > 2 * cycleFrames + tolerated) {
            self->lagCounted = lag;
            self->serverMissed(now);
        }
        // Caught up in a silence only: no tone for a while, nothing awaiting its
        // reply, so dropping the queue drops nothing heard and no key is near.
        if (lag > cycleFrames + tolerated && now - self->lastToneEnds > kCatchUpAfter &&
            self->timeline.lastEnd() < readFrame && self->unconfirmed.empty() && !self->deferred) {
            if (pa_operation* op = pa_stream_flush(s, &State::flushed, self)) {
                pa_operation_unref(op);
                self->catchingUp = true;
            }
        }
    }

    static void flushed(pa_stream* s, int success, void* user)
    {
        auto* self = static_cast<State*>(user);
        pa_operation* op = success ? pa_stream_update_timing_info(s, &State::caughtUp, self) : nullptr;
        if (op != nullptr) {
            pa_operation_unref(op);
        } else {
            self->catchingUp = false;
            pa_threaded_mainloop_signal(self->loop, 0);
        }
    }

    // The queue was dropped: where the server reads and where we write now,
    // as it tells (it counts what we wrote since), and the clock anchored there.
    static void caughtUp(pa_stream* s, int success, void* user)
    {
        auto* self = static_cast<State*>(user);
        self->catchingUp = false;
        pa_threaded_mainloop_signal(self->loop, 0);
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        if (info == nullptr || info->read_index_corrupt != 0 || info->write_index_corrupt != 0)
            return;
        const auto now = Clock::now();
        self->written = info->write_index / kFrameBytes;
        self->readAtRequest = std::min<std::int64_t>(info->read_index / kFrameBytes, self->written);
        self->requestedAt = now;
        const auto readAt =
            now - std::chrono::microseconds(std::min<pa_usec_t>(pa_timeval_age(&info->timestamp), 10'000'000));
        self->anchor = ClockAnchor{info->read_index / kFrameBytes, readAt};
        self->lagCounted = 0;
        self->catchUps.fetch_add(1, std::memory_order_relaxed);
    }

    // Under the lock: writes what the timeline holds from `from` to at least
    // `until`, and on to where the queue ended, in one call: what the server
    // holds behind it is then ours, not what was there before. A span beyond
    // the end of what the server holds (its requests came late, the queue ran
    // short) begins with silence from that end: PipeWire's pulse layer would
    // play whatever its ring held in the gap from long ago.
    void writeSpan(std::int64_t from, std::int64_t until)
    {
        const std::int64_t blockStart = std::min(from, written);
        send(timeline.render(blockStart, std::max(until, written)), blockStart);
    }

    // Under the lock: writes a tone just placed, and asks the server to confirm
    // its arrival. `placedAt`, given, is when its place was chosen: a block
    // mixed so long after that the server may have read past it is not written
    // (false).
    bool writePlaced(const ToneTimeline::Tone& tone, std::optional<Clock::time_point> placedAt)
    {
        const std::int64_t blockStart = std::min(tone.start, written);
        std::vector<std::int16_t> block = timeline.render(blockStart, std::max(tone.end(), written));
        if (placedAt && Clock::now() - *placedAt > kPlacementKeeps)
            return false;
        if (const std::int64_t hold = holdNextWriteMs.exchange(0); hold > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
        sendDeferred();
        if (deferNextSend.exchange(false)) {
            // What libpulse has not sent, the server has not counted: the silence
            // written meanwhile goes where the server's queue ends without it.
            deferred = DeferredBlock{tone.id, std::move(block), blockStart};
            return true;
        }
        send(block, blockStart);
        askArrival(tone.id);
        return true;
    }

    // Under the lock: hands the block to libpulse. A seek back from the end of
    // the queue rather than to an absolute place: PipeWire's pulse layer takes a
    // written block's whole length off what it still expects from us, and only
    // a relative seek back gives the rewritten part back to it; without that it
    // asks for ever more and the queue it holds grows past the length our read
    // estimate assumes. PulseAudio counts either.
    void send(const std::vector<std::int16_t>& block, std::int64_t blockStart)
    {
        // Written where the server may have read already: PulseAudio rewinds
        // its reading to take it, so its reading no longer tells of lost cycles
        // against the clock from before; the clock is anchored afresh.
        if (blockStart < readEstimate(Clock::now())) {
            anchor.reset();
            lagCounted = 0;
        }
        if (pa_stream_write(stream, block.data(), block.size() * kFrameBytes, nullptr,
                            (blockStart - written) * kFrameBytes, PA_SEEK_RELATIVE) < 0) {
            // Nothing was written: the stream has failed, and the service opens
            // a fresh one rather than count a tone as sent that never was.
            lost.store(true);
            pa_threaded_mainloop_signal(loop, 0);
            return;
        }
        written = std::max(written, blockStart + static_cast<std::int64_t>(block.size()));
    }

    // A second copy is not confirmed: it is written where the server reads, so
    // the server has always read a little past its start when it arrives, and
    // what it skipped is heard in the first copy.
    void askArrival(ToneTimeline::Id tone)
    {
        if (pa_operation* op = pa_stream_update_timing_info(stream, &State::arrivalConfirmed, this)) {
            pa_operation_unref(op);
            timeline.sent(tone);
            const auto now = Clock::now();
            if (unconfirmed.empty())
                awaitingSinceNs.store(now.time_since_epoch().count());
            unconfirmed.push_back({tone, now});
        } else {
            timeline.sent(tone);
            timeline.arrived(tone, 0, 0);  // nothing will tell: taken as on time
        }
    }

    // A block kept back (for tests) goes now, before what is written next, as
    // libpulse's thread sends what a held program wrote once it goes on; filled
    // up with silence to the end of the queue, which has grown meanwhile.
    void sendDeferred()
    {
        if (!deferred)
            return;
        DeferredBlock d = std::move(*deferred);
        deferred.reset();
        d.block.resize(static_cast<std::size_t>(
                           std::max<std::int64_t>(written - d.blockStart, static_cast<std::int64_t>(d.block.size()))),
                       std::int16_t{0});
        send(d.block, d.blockStart);
        askArrival(d.tone);
    }

    // When the latest tone ends, told from where the server reads now.
    void noteLastEnd(Clock::time_point now, std::int64_t readFrame)
    {
        lastToneEnds = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(timeline.lastEnd() - readFrame) / kRate));
    }

    // The server's reply to the timing request behind a tone. Where it had read
    // past the tone's start when the tone arrived, the timeline writes it again
    // (and moves the tones written after it), and what it changed is written
    // over what the server has not read. Whatever of the first copy the server
    // took meanwhile (PipeWire's graph holds a cycle or so; PulseAudio rewinds
    // to what it has played) runs straight into the second at the same
    // frequencies, so one tone is heard, of its own length.
    static void arrivalConfirmed(pa_stream* s, int success, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (self->unconfirmed.empty())
            return;
        const ToneTimeline::Id tone = self->unconfirmed.front().tone;
        self->unconfirmed.pop_front();
        self->awaitingSinceNs.store(
            self->unconfirmed.empty() ? 0 : self->unconfirmed.front().askedAt.time_since_epoch().count());
        const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
        if (info == nullptr || info->read_index_corrupt != 0 || self->lost.load()) {
            self->timeline.arrived(tone, 0, 0);  // nothing known: left where it is
            return;
        }
        const std::int64_t readFrame = info->read_index / kFrameBytes;
        self->sinkLatencyUs.store(static_cast<std::int64_t>(info->sink_usec));
        // Our estimate of where the server reads may only run ahead of what the
        // server says by the cycle it reads in; further ahead (requests that
        // told of a queue longer than we asked for), every tone placed on its
        // own comes later than its lead, and a run of tones chained to it too.
        const auto now = Clock::now();
        const auto cycleFrames = static_cast<std::int64_t>(framesOf(self->cycle.level().request));
        const std::int64_t cycleAhead = readFrame + cycleFrames;
        if (self->readEstimate(now) > cycleAhead) {
            self->readAtRequest = cycleAhead;
            self->requestedAt = now;
        }
        const std::int64_t readsNow = std::max(self->readEstimate(now), readFrame);
        const ToneTimeline::Change change = self->timeline.arrived(tone, readFrame, readsNow);
        // When the latest tone is heard, told from where the server itself
        // says it reads, not from our estimate, which may run ahead of it.
        self->lastHeardNs.store((now +
                                 std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                     static_cast<double>(self->timeline.lastEnd() - readFrame) / kRate)) +
                                 std::chrono::microseconds(static_cast<std::int64_t>(info->sink_usec)))
                                    .time_since_epoch()
                                    .count());
        if (!change.rewrite)
            return;
        self->writeSpan(change.from, change.until);
        self->noteLastEnd(now, readsNow);
        self->readPastLastEndNs.store(0);
        self->lastEndFrame.store(self->timeline.lastEnd());
        self->rewritten.fetch_add(1);
    }

    // Under the lock: waits until `ready` holds, giving up at `deadline`.
    // libpulse's thread signals the loop whenever what is waited for may have
    // changed, and a time event of the loop's own at the deadline, so the
    // wait sleeps until then and a server that never answers holds nobody
    // past the deadline.
    template <class Ready>
    bool waitFor(Ready ready, Clock::time_point deadline, bool& timedOut)
    {
        timedOut = false;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        timeval at{};
        pa_gettimeofday(&at);
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        pa_timeval_add(&at, static_cast<pa_usec_t>(std::max<std::int64_t>(left.count(), 0)));
        pa_time_event* wake = api->time_new(api, &at, &State::deadlineReached, this);
        bool ok = true;
        while (!ready()) {
            if (lost.load()) {
                ok = false;
                break;
            }
            if (Clock::now() >= deadline) {
                timedOut = true;
                ok = false;
                break;
            }
            pa_threaded_mainloop_wait(loop);
        }
        if (wake != nullptr)
            api->time_free(wake);
        return ok;
    }

    static void deadlineReached(pa_mainloop_api*, pa_time_event*, const timeval*, void* user)
    {
        pa_threaded_mainloop_signal(static_cast<State*>(user)->loop, 0);
    }

    ~State()
    {
        if (loop == nullptr)
            return;
        pa_threaded_mainloop_lock(loop);
        if (stream != nullptr) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context != nullptr) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
};

PulseOutput::PulseOutput() : state_(std::make_unique<State>())
{}

PulseOutput::~PulseOutput() = default;

std::unique_ptr<PulseOutput> PulseOutput::Open(std::chrono::milliseconds timeout, Failure& failure,
                                               const std::string& device)
{
    const auto deadline = Clock::now() + timeout;
    std::unique_ptr<PulseOutput> output(new PulseOutput);
    State& s = *output->state_;
    s.loop = pa_threaded_mainloop_new();
    if (s.loop == nullptr) {
        failure.reason = soundtexts::kUnknownReason;
        return nullptr;
    }
    pa_threaded_mainloop_set_name(s.loop, "kalvoro-sound");

    // How the server and its volume mixers list us.
    pa_proplist* appProps = pa_proplist_new();
    pa_proplist_sets(appProps, PA_PROP_APPLICATION_NAME, "Kalvoro");
    pa_proplist_sets(appProps, PA_PROP_APPLICATION_ICON_NAME, "kalvoro");
    s.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(s.loop), "Kalvoro", appProps);
    pa_proplist_free(appProps);
    if (s.context == nullptr) {
        failure.reason = soundtexts::kUnknownReason;
        return nullptr;
    }
    pa_context_set_state_callback(s.context, &State::contextChanged, &s);

    pa_threaded_mainloop_lock(s.loop);
    const auto fail = [&](bool timedOut) -> std::unique_ptr<PulseOutput> {
        const int error = pa_context_errno(s.context);
        failure.noServer = !timedOut && (error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER ||
                                         error == PA_ERR_NOENTITY);
        // Nothing answers for PulseAudio; PipeWire itself may still run, with
        // only its PulseAudio service stopped.
        failure.reason = timedOut           ? soundtexts::kServerDoesNotAnswer
                         : failure.noServer ? (PipeWireDaemonAnswers() ? soundtexts::kPulseServiceNotRunning
                                                                       : soundtexts::kNoServerRunning)
                                            : pa_strerror(error);
        pa_threaded_mainloop_unlock(s.loop);
        return nullptr;
    };
    // Never a server started on our behalf: the user's session decides which runs.
    if (pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(false);
    if (pa_threaded_mainloop_start(s.loop) < 0) {
        pa_threaded_mainloop_unlock(s.loop);
        failure.reason = soundtexts::kUnknownReason;
        return nullptr;
    }
    bool timedOut = false;
    if (!s.waitFor([&] { return pa_context_get_state(s.context) == PA_CONTEXT_READY; }, deadline, timedOut))
        return fail(timedOut);

    if (pa_operation* op = pa_context_get_server_info(s.context, &State::serverInfo, &s)) {
        pa_operation_unref(op);
        if (!s.waitFor([&] { return s.serverInfoArrived; }, deadline, timedOut))
            return fail(timedOut);
    }
    if (!device.empty()) {
        // A sink that is not there would have the server take its default: the caller decides that.
        if (pa_operation* op = pa_context_get_sink_info_by_name(s.context, device.c_str(), &State::sinkInfo, &s)) {
            pa_operation_unref(op);
            if (!s.waitFor([&] { return s.sinkFound != 0; }, deadline, timedOut))
                return fail(timedOut);
        }
        if (s.sinkFound != 1) {
            failure.deviceMissing = true;
            failure.reason = soundtexts::kDeviceMissing;
            pa_threaded_mainloop_unlock(s.loop);
            return nullptr;
        }
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_proplist* streamProps = pa_proplist_new();
    pa_proplist_sets(streamProps, PA_PROP_MEDIA_NAME, "Touch tones");
    s.stream = pa_stream_new_with_proplist(s.context, "Touch tones", &spec, nullptr, streamProps);
    pa_proplist_free(streamProps);
    if (s.stream == nullptr)
        return fail(false);
    pa_stream_set_state_callback(s.stream, &State::streamChanged, &s);
    pa_stream_set_write_callback(s.stream, &State::request, &s);
    pa_stream_set_underflow_callback(s.stream, &State::underflow, &s);
    s.applyCycle();
    const pa_buffer_attr attr = s.bufferAttr();
    s.lastToneEnds = Clock::now();
    s.requestedAt = s.lastToneEnds;
    // On a chosen sink the stream is not moved elsewhere when the sink goes: it
    // ends, and the sound service tells the user and takes the default itself.
    const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | (device.empty() ? 0 : PA_STREAM_DONT_MOVE));
    if (pa_stream_connect_playback(s.stream, device.empty() ? nullptr : device.c_str(), &attr, flags, nullptr,
                                   nullptr) < 0)
        return fail(false);
    if (!s.waitFor([&] { return pa_stream_get_state(s.stream) == PA_STREAM_READY; }, deadline, timedOut))
        return fail(timedOut);
    pa_threaded_mainloop_unlock(s.loop);
    return output;
}

void PulseOutput::play(const std::vector<float>& tone, Clock::time_point calledAt)
{
    State& s = *state_;
    pa_threaded_mainloop_lock(s.loop);
    if (s.lost.load()) {
        pa_threaded_mainloop_unlock(s.loop);
        return;
    }
    auto now = Clock::now();
    if (s.corked.load()) {
        // The server read little or nothing while corked; where exactly it goes
        // on from, it says in one round trip, awaited only briefly.
        s.corked.store(false);
        s.requestedAt = now;
        if (pa_operation* op = pa_stream_cork(s.stream, 0, nullptr, nullptr))
            pa_operation_unref(op);
        s.timingArrived = false;
        if (pa_operation* op = pa_stream_update_timing_info(s.stream, &State::timingUpdated, &s)) {
            pa_operation_unref(op);
            bool timedOut = false;
            s.waitFor([&] { return s.timingArrived; }, Clock::now() + kTimingWait, timedOut);
        }
        now = Clock::now();
        // Corked, the server read nothing: the clock is anchored afresh.
        s.anchor.reset();
        s.lagCounted = 0;
    }
    if (s.catchingUp) {
        // Where we write is known again once the server has told it after the drop.
        bool timedOut = false;
        s.waitFor([&] { return !s.catchingUp; }, Clock::now() + kCatchUpWait, timedOut);
        now = Clock::now();
    }
    // Placed afresh when this program was held between choosing the place and
    // writing the block, a few times at most; the last time it is written anyway.
    std::int64_t readFrame = s.readEstimate(now);
    s.timeline.forget(readFrame);
    const ToneTimeline::Tone* placed =
        &s.timeline.place(std::make_shared<const std::vector<float>>(tone), calledAt, readFrame);
    for (int attempt = 1;; ++attempt) {
        if (s.writePlaced(*placed, attempt < 3 ? std::optional<Clock::time_point>(now) : std::nullopt))
            break;
        now = Clock::now();
        readFrame = s.readEstimate(now);
        placed = &s.timeline.placeAgain(placed->id, readFrame);
    }
    const bool late = placed->late;
    const auto startsAt = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                    static_cast<double>(placed->start - readFrame) / kRate));
    s.noteLastEnd(now, readFrame);
    s.readPastLastEndNs.store(0);
    s.lastEndFrame.store(s.timeline.lastEnd());
    s.lastHeardNs.store(
        (s.lastToneEnds + std::chrono::microseconds(s.sinkLatencyUs.load())).time_since_epoch().count());
    const auto latency = startsAt - calledAt;
    s.lastLatencyNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(latency).count());
    if (late)
        s.late.fetch_add(1);
    s.tones.fetch_add(1);
    pa_threaded_mainloop_unlock(s.loop);
}

void PulseOutput::holdNextWrite(std::chrono::milliseconds hold)
{
    state_->holdNextWriteMs.store(hold.count());
}

void PulseOutput::sendNextWithTheOneAfter()
{
    state_->deferNextSend.store(true);
}

bool PulseOutput::lost() const
{
    const std::int64_t since = state_->awaitingSinceNs.load();
    return state_->lost.load() || (since != 0 && Clock::now().time_since_epoch().count() - since >
                                                     Clock::duration(kServerAnswersWithin).count());
}

std::string PulseOutput::sinkName() const
{
    std::string name;
    pa_threaded_mainloop_lock(state_->loop);
    if (!state_->lost.load() && pa_stream_get_state(state_->stream) == PA_STREAM_READY)
        if (const char* device = pa_stream_get_device_name(state_->stream))
            name = device;
    pa_threaded_mainloop_unlock(state_->loop);
    return name;
}

bool PulseOutput::idle() const
{
    return state_->corked.load();
}

bool PulseOutput::lastToneHeard() const
{
    const State& s = *state_;
    const auto sink = std::chrono::microseconds(s.sinkLatencyUs.load());
    const auto now = Clock::now();
    if (const std::int64_t past = s.readPastLastEndNs.load(); past != 0)
        return now >= Clock::time_point(Clock::duration(past)) + sink;
    // Between requests the server reads on by the clock, for a cycle at most:
    // one that asks no more has stopped reading (starved), and the tone waits.
    const std::int64_t toldAt = s.toldAtNs.load();
    if (toldAt == 0)
        return false;
    const Clock::time_point asked{Clock::duration(toldAt)};
    const std::int64_t told = s.toldFrame.load();
    const std::int64_t lastEnd = s.lastEndFrame.load();
    const std::int64_t since = std::min(static_cast<std::int64_t>(framesOf(now - asked)), s.cycleFramesNow.load());
    if (told + since < lastEnd)
        return false;
    const auto readPast = asked + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                      static_cast<double>(std::max<std::int64_t>(lastEnd - told, 0)) / kRate));
    return now >= readPast + sink;
}

PulseOutput::Clock::time_point PulseOutput::lastToneHeardBy() const
{
    return Clock::time_point(Clock::duration(state_->lastHeardNs.load()));
}

Clock::duration PulseOutput::lead() const
{
    return std::chrono::nanoseconds(state_->leadNs.load());
}

int PulseOutput::bufferFrames() const
{
    return state_->queueFrames.load();
}

PulseOutput::Counts PulseOutput::counts() const
{
    Counts c;
    c.tones = state_->tones.load();
    c.late = state_->late.load();
    c.requests = state_->requests.load();
    c.underruns = state_->underruns.load();
    c.rewritten = state_->rewritten.load();
    c.misses = state_->misses.load();
    c.catchUps = state_->catchUps.load();
    c.cycle = std::chrono::milliseconds(state_->cycleMs.load());
    c.lastLatency = std::chrono::nanoseconds(state_->lastLatencyNs.load());
    return c;
}

}  // namespace platform
