// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ToneFile.h"

#include <SDL.h>

#include <fstream>
#include <iterator>

#include "platform/WavFile.h"

namespace platform {

// Loads the whole file into memory, parses it as WAV and hands the parsed samples straight back
// when their layout already fits; otherwise it runs them through an SDL audio stream used once,
// put in, flushed, read out and freed.
std::vector<float> ReadToneFile(const std::string& path, int rate, int channels)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<WavSound> wav = ParseWav(bytes);
    if (!wav)
        return {};
    // The sound set's own layout needs no conversion, and reading is part of
    // the time between two tones.
    if (wav->rate == rate && wav->channels == channels)
        return std::move(wav->samples);
    std::vector<float> samples;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(wav->channels), wav->rate,
                                                 AUDIO_F32SYS, static_cast<Uint8>(channels), rate);
    if (stream == nullptr)
        return samples;
    // SDL's stream counts in bytes, so sample counts are multiplied by sizeof(float) here and
    // divided again below.
    const auto length = static_cast<int>(wav->samples.size() * sizeof(float));
    // The converter may hold back the last input while it waits for more; the flush releases it,
    // or the tone's end could be missing. If either call fails, `samples` stays empty.
    if (SDL_AudioStreamPut(stream, wav->samples.data(), length) == 0 && SDL_AudioStreamFlush(stream) == 0) {
        const int available = SDL_AudioStreamAvailable(stream);
        samples.resize(static_cast<size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, samples.data(), available);
        // SDL returns -1 on failure, which becomes an empty tone; a short read drops the unused
        // zeros.
        samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
    }
    SDL_FreeAudioStream(stream);
    return samples;
}

}  // namespace platform
