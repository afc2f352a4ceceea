// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ToneFile.h"

#include <SDL.h>

namespace platform {

std::vector<float> ReadToneFile(const std::string& path, int rate, int channels)
{
    std::vector<float> samples;
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &wav, &data, &length) == nullptr)
        return samples;
    if (wav.format == AUDIO_S16SYS && wav.channels == channels && wav.freq == rate) {
        // The sound set's own layout: a plain copy, several times quicker than
        // SDL's converter, and reading is part of the time between two tones.
        const auto* in = reinterpret_cast<const Sint16*>(data);
        samples.resize(length / sizeof(Sint16));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(in[i]) / 32768.0f;
        SDL_FreeWAV(data);
        return samples;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS, static_cast<Uint8>(channels), rate);
    if (stream != nullptr) {
        if (SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
            const int available = SDL_AudioStreamAvailable(stream);
            samples.resize(static_cast<size_t>(available) / sizeof(float));
            const int got = SDL_AudioStreamGet(stream, samples.data(), available);
            samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
        }
        SDL_FreeAudioStream(stream);
    }
    SDL_FreeWAV(data);
    return samples;
}

}  // namespace platform
