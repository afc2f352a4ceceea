// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TonePlacement.h"

#include <cmath>

namespace platform {

Placement PlaceTone(ToneClock::time_point calledAt, std::int64_t readFrame, const PlacementRules& rules,
                    const std::optional<PlacedTone>& previous)
{
    const std::int64_t alone = readFrame + rules.leadFrames;
    if (!previous || calledAt < previous->calledAt || calledAt - previous->calledAt >= rules.sameRunWithin)
        return {alone, false};
    const double gap = std::chrono::duration<double>(calledAt - previous->calledAt).count();
    const std::int64_t chained = previous->frame + static_cast<std::int64_t>(std::ceil(gap * rules.rate));
    if (chained >= readFrame + rules.minLeadFrames)
        return {chained, false};
    return {alone, true};
}

}  // namespace platform
