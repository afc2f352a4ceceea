// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TonePlacement.h"

#include <algorithm>

namespace platform {

std::int64_t FramesAtLeast(std::chrono::nanoseconds span, int rate)
{
    // In whole numbers: a double's product can land a hair above a whole
    // frame (4.15 s at 48 kHz) and be rounded up to one frame too many.
    constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
    const std::int64_t ns = span.count();
    const std::int64_t seconds = ns / kNanosPerSecond;
    const std::int64_t rest = ns % kNanosPerSecond;
    return seconds * rate + (rest * rate + kNanosPerSecond - 1) / kNanosPerSecond;
}

Placement PlaceTone(ToneClock::time_point calledAt, std::int64_t readFrame, const PlacementRules& rules,
                    const std::optional<PlacedTone>& previous)
{
    // Where what is queued cannot be written over (WASAPI), more may be queued
    // than the lead: a tone then starts at its end.
    const std::int64_t alone = readFrame + std::max(rules.leadFrames, rules.minLeadFrames);
    if (!previous || calledAt < previous->calledAt || calledAt - previous->calledAt >= rules.sameRunWithin)
        return {alone, false};
    const auto spacing = std::chrono::duration_cast<std::chrono::nanoseconds>(calledAt - previous->calledAt);
    const auto shortest = std::min(previous->shortestInRun, spacing);
    const std::int64_t chained = previous->frame + FramesAtLeast(spacing, rules.rate);
    if (chained > alone + rules.catchUpBeyondFrames) {
        // A pass keeps at least its delay; keys pressed one by one, slower
        // than any pass, at least the slowest pass's.
        const auto nearest = std::min(shortest, rules.slowestPass);
        return {std::max(alone, previous->frame + FramesAtLeast(nearest, rules.rate)), false, shortest};
    }
    if (chained >= readFrame + rules.minLeadFrames)
        return {chained, false, shortest};
    return {alone, true, shortest};
}

}  // namespace platform
