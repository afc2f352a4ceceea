// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TonePlacement.h"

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
    const std::int64_t alone = readFrame + rules.leadFrames;
    if (!previous || calledAt < previous->calledAt || calledAt - previous->calledAt >= rules.sameRunWithin)
        return {alone, false};
    const std::int64_t chained = previous->frame + FramesAtLeast(calledAt - previous->calledAt, rules.rate);
    if (chained >= readFrame + rules.minLeadFrames)
        return {chained, false};
    return {alone, true};
}

}  // namespace platform
