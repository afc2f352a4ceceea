// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is written into the stream for one tone (mono, 16-bit): the tone whole,
// the rest of the tone before it faded out under its first frames, and silence
// after it, so the server's queue stays full behind it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct ToneBlockParts {
    const std::vector<float>* tone = nullptr;
    // The tone still playing where this one starts, and the frame of it heard
    // there (negative or past its end: nothing to fade).
    const std::vector<float>* previous = nullptr;
    std::ptrdiff_t previousAt = -1;
    int fadeFrames = 1;
    // The block is at least this long; silence fills it up.
    std::size_t frames = 0;
};

std::vector<std::int16_t> MixToneBlock(const ToneBlockParts& parts);

}  // namespace platform
