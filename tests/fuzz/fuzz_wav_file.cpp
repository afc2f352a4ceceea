// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the WAV reader. The input is a file's bytes. Whatever they
// are, the reader ends, and what it takes is a sound of a rate and channel
// count it allows, whole frames, every sample in [-1, 1], never more samples
// than the file has bytes for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/WavFile.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "WAV reader rule broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<platform::WavSound> sound = platform::ParseWav(std::span<const std::uint8_t>(data, size));
    if (!sound)
        return 0;
    Check(sound->rate >= platform::kMinWavRate && sound->rate <= platform::kMaxWavRate, "rate out of bounds");
    Check(sound->channels >= 1 && sound->channels <= platform::kMaxWavChannels, "channels out of bounds");
    Check(sound->samples.size() % std::size_t(sound->channels) == 0, "a frame cut short");
    // The smallest file: its headers (12 + 8 + 16 + 8 bytes) and a byte per sample.
    Check(sound->samples.size() + 44 <= size, "more samples than the file holds");
    for (const float s : sound->samples)
        Check(s >= -1.0f && s <= 1.0f, "a sample out of [-1, 1]");
    return 0;
}
