// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ToneTimeline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

bool allowed(ToneState from, ToneState to)
{
    switch (to) {
    case ToneState::Placed: return from == ToneState::Placed;  // placed again before it was sent
    case ToneState::Sent: return from == ToneState::Placed;
    case ToneState::Moved: return from == ToneState::Sent || from == ToneState::Moved;
    case ToneState::OnTime:
        // Sent without a request for its arrival (none could be made): taken as on time.
        return from == ToneState::Placed || from == ToneState::Sent || from == ToneState::Moved;
    case ToneState::Rewritten:
    case ToneState::LeftAsArrived: return from == ToneState::Sent || from == ToneState::Moved;
    case ToneState::Played:
        return from == ToneState::OnTime || from == ToneState::Rewritten || from == ToneState::LeftAsArrived;
    }
    return false;
}

bool awaitingArrival(ToneState state)
{
    return state == ToneState::Placed || state == ToneState::Sent || state == ToneState::Moved;
}

}  // namespace

const char* ToneStateName(ToneState state)
{
    switch (state) {
    case ToneState::Placed: return "placed";
    case ToneState::Sent: return "sent";
    case ToneState::Moved: return "moved";
    case ToneState::OnTime: return "on time";
    case ToneState::Rewritten: return "rewritten";
    case ToneState::LeftAsArrived: return "left as arrived";
    case ToneState::Played: return "played";
    }
    return "?";
}

ToneTimeline::ToneTimeline(const TimelineRules& rules) : rules_(rules)
{}

void ToneTimeline::move(Tone& tone, ToneState to)
{
    assert(allowed(tone.state, to));
    tone.state = to;
}

ToneTimeline::Tone* ToneTimeline::findMutable(Id id)
{
    const auto it = std::find_if(tones_.begin(), tones_.end(), [&](const Tone& t) { return t.id == id; });
    return it != tones_.end() ? &*it : nullptr;
}

const ToneTimeline::Tone* ToneTimeline::find(Id id) const
{
    const auto it = std::find_if(tones_.begin(), tones_.end(), [&](const Tone& t) { return t.id == id; });
    return it != tones_.end() ? &*it : nullptr;
}

const ToneTimeline::Tone* ToneTimeline::latest() const
{
    return tones_.empty() ? nullptr : &tones_.back();
}

const ToneTimeline::Tone& ToneTimeline::place(Samples samples, ToneClock::time_point calledAt, std::int64_t readFrame)
{
    const Placement placement = PlaceTone(calledAt, readFrame, rules_.placement, anchor_);
    Tone tone;
    tone.id = nextId_++;
    tone.samples = std::move(samples);
    tone.calledAt = calledAt;
    tone.start = placement.frame;
    tone.late = placement.late;
    chainedTo_ = anchor_;
    anchor_ = PlacedTone{calledAt, tone.start, placement.shortestInRun};
    anchorId_ = tone.id;
    lastEnd_ = tone.end();
    // Starts stay in order: a tone never goes before the one it chains to.
    const auto at = std::upper_bound(tones_.begin(), tones_.end(), tone.start,
                                     [](std::int64_t start, const Tone& t) { return start < t.start; });
    return *tones_.insert(at, std::move(tone));
}

const ToneTimeline::Tone& ToneTimeline::placeAgain(Id id, std::int64_t readFrame)
{
    assert(!tones_.empty() && tones_.back().id == id);
    Tone& tone = tones_.back();
    move(tone, ToneState::Placed);
    const Placement placement = PlaceTone(tone.calledAt, readFrame, rules_.placement, chainedTo_);
    tone.start = placement.frame;
    tone.late = placement.late;
    anchor_ = PlacedTone{tone.calledAt, tone.start, placement.shortestInRun};
    lastEnd_ = tone.end();
    return tone;
}

void ToneTimeline::sent(Id id)
{
    if (Tone* tone = findMutable(id))
        move(*tone, ToneState::Sent);
}

ToneTimeline::Change ToneTimeline::arrived(Id id, std::int64_t readAtArrival, std::int64_t readsNow)
{
    const auto it = std::find_if(tones_.begin(), tones_.end(), [&](const Tone& t) { return t.id == id; });
    if (it == tones_.end())
        return {};
    Tone& tone = *it;
    if (readAtArrival <= tone.start) {
        move(tone, ToneState::OnTime);
        return {};
    }
    // Where the server will have read past the first copy's end, or nearly,
    // before the second arrives, nothing of the first runs into it: the second
    // would be heard from wherever the server is by then, its head cut and
    // nearer the tone after it. It is placed afresh, a lead ahead.
    readsNow = std::max(readsNow, readAtArrival);
    const std::int64_t secondStart =
        readsNow + rules_.cycleFrames < tone.end() ? readAtArrival : readsNow + rules_.placement.leadFrames;
    const std::int64_t shift = secondStart - tone.start;
    // A tone after it that the server may have begun cannot move: its head
    // would be heard twice. The late one then stays as it arrived.
    const std::int64_t movableFrom = readsNow + rules_.placement.minLeadFrames;
    for (auto later = std::next(it); later != tones_.end(); ++later) {
        if (later->start < movableFrom) {
            move(tone, ToneState::LeftAsArrived);
            return {};
        }
    }
    Change change{true, tone.start, 0};
    tone.start = secondStart;
    move(tone, ToneState::Rewritten);
    for (auto later = std::next(it); later != tones_.end(); ++later) {
        later->start += shift;
        move(*later, ToneState::Moved);
    }
    const Tone& last = tones_.back();
    if (anchor_ && anchorId_ == last.id)
        anchor_->frame = last.start;
    lastEnd_ = std::max(lastEnd_, last.end());
    change.until = lastEnd_;
    return change;
}

void ToneTimeline::render(std::int64_t from, std::span<std::int16_t> out) const
{
    const auto until = from + static_cast<std::int64_t>(out.size());
    std::vector<float> mixed(out.size(), 0.0f);
    const int fade = std::max(rules_.fadeFrames, 1);
    for (std::size_t i = 0; i < tones_.size(); ++i) {
        const Tone& tone = tones_[i];
        // The tone after cuts this one off, faded over its first frames.
        std::int64_t heardUntil = tone.end();
        std::optional<std::int64_t> cutAt;
        if (i + 1 < tones_.size() && tones_[i + 1].start < tone.end()) {
            cutAt = tones_[i + 1].start;
            heardUntil = std::min(heardUntil, *cutAt + fade);
        }
        const std::int64_t begin = std::max(tone.start, from);
        const std::int64_t end = std::min(heardUntil, until);
        for (std::int64_t f = begin; f < end; ++f) {
            float sample = (*tone.samples)[static_cast<std::size_t>(f - tone.start)];
            if (cutAt && f >= *cutAt) {
                // A raised-cosine fade, so the cut does not click.
                const auto k = static_cast<float>(f - *cutAt);
                sample *= 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * k / static_cast<float>(fade)));
            }
            mixed[static_cast<std::size_t>(f - from)] += sample;
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(mixed[i] * 32768.0f, -32768.0f, 32767.0f)));
}

std::vector<std::int16_t> ToneTimeline::render(std::int64_t from, std::int64_t until) const
{
    std::vector<std::int16_t> block(static_cast<std::size_t>(std::max<std::int64_t>(until - from, 0)));
    render(from, block);
    return block;
}

void ToneTimeline::forget(std::int64_t readFrame)
{
    const int fade = std::max(rules_.fadeFrames, 1);
    while (!tones_.empty()) {
        Tone& oldest = tones_.front();
        if (awaitingArrival(oldest.state) || oldest.end() + fade > readFrame)
            break;
        // The tone after it still needs it for its fade while its head is unread.
        if (tones_.size() > 1 && tones_[1].start < oldest.end() && tones_[1].start + fade > readFrame)
            break;
        move(oldest, ToneState::Played);
        tones_.pop_front();
    }
}

}  // namespace platform
