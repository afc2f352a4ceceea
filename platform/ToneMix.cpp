// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ToneMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// Sums the new tone and the fading rest of the previous one in floats, in a buffer as long as the
// longer of the tone and `frames`, then converts the sum to 16 bits.
std::vector<std::int16_t> MixToneBlock(const ToneBlockParts& parts)
{
    const std::size_t toneFrames = parts.tone != nullptr ? parts.tone->size() : 0;
    std::vector<float> mixed(std::max(toneFrames, parts.frames), 0.0f);
    std::copy_n(parts.tone != nullptr ? parts.tone->begin() : mixed.begin(), toneFrames, mixed.begin());
    if (parts.previous != nullptr && parts.previousAt >= 0) {
        // At least 1, since the gain divides by it.
        const int fade = std::max(parts.fadeFrames, 1);
        const auto from = static_cast<std::size_t>(parts.previousAt);
        // A raised-cosine fade, so the cut does not click.
        for (std::size_t f = 0; f < static_cast<std::size_t>(fade) && f < mixed.size(); ++f) {
            if (from + f >= parts.previous->size())
                break;
            // With a fade of 144 frames the gain is 1 at f = 0, 0.5 at f = 72 and almost 0 at f =
            // 143.
            const float gain =
                0.5f * (1.0f + std::cos(static_cast<float>(std::numbers::pi) * static_cast<float>(f) / fade));
            mixed[f] += gain * (*parts.previous)[from + f];
        }
    }
    // Clamping comes before the narrowing: 1.0 scales to 32768, one above the 16-bit maximum, and
    // two overlapping tones can sum higher still.
    std::vector<std::int16_t> block(mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i)
        block[i] = static_cast<std::int16_t>(std::lrint(std::clamp(mixed[i] * 32768.0f, -32768.0f, 32767.0f)));
    return block;
}

}  // namespace platform
