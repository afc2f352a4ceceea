// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WavTone.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/WavFile.h"

namespace win32 {

// Reads the whole file into memory, has ParseWav decode it and averages each frame's channels into
// one sample; tone is changed only after parsing succeeds, so a false return leaves it as it was.
bool ReadWavTone(const std::wstring& path, WavTone& tone)
{
    // The wide path reaches every file name Windows can hold.
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return false;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<platform::WavSound> wav = platform::ParseWav(bytes);
    if (!wav)
        return false;
    const auto channels = std::size_t(wav->channels);
    const std::size_t frames = wav->samples.size() / channels;
    tone.rate = wav->rate;
    tone.samples.assign(frames, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += wav->samples[f * channels + c];
        // Dividing by the channel count keeps the mix within the channels' own range: 0.5 and 1.0
        // give 0.75, not 1.5.
        tone.samples[f] = sum / float(channels);
    }
    return true;
}

}  // namespace win32
