// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of tones called at given times sounds like, rendered faster than
// real time through the tone timeline every output places its tones on, and
// written as a WAV file: the command line's --wav on Linux and Windows alike.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/WavFile.h"

namespace platform {

// The rate and layout every output plays: 48 kHz, one channel, 16 bits.
inline constexpr int kToneRate = 48000;
// Silence after the last tone's end, so a player or a decoder hears it out.
inline constexpr std::chrono::milliseconds kRenderTail{100};

// The sound mixed down to one channel (the mean of its channels) and brought
// to `rate` by linear interpolation; a sound at that rate keeps its samples.
std::vector<float> MonoAtRate(const WavSound& sound, int rate);

// The tone file at `path` (UTF-8 on Windows as well) as MonoAtRate gives it;
// nullopt when it is missing or not a WAV file the reader takes.
std::optional<std::vector<float>> ReadMonoTone(const std::string& path, int rate = kToneRate);

struct TimedTone {
    std::shared_ptr<const std::vector<float>> samples;  // at kToneRate
    std::chrono::milliseconds calledAt;                 // from the first tone's call
};

// A tone file called at a time from the first call.
struct ToneCall {
    std::string path;
    std::chrono::milliseconds calledAt;
};

// The calls' tones, each file read once; nullopt, with `unreadable` set to
// its path, when one cannot be read.
std::optional<std::vector<TimedTone>> ReadToneCalls(std::span<const ToneCall> calls, std::string& unreadable);

// The stream the tones make when each is placed at its call on a timeline
// read at a fixed position: the first starts at frame 0, each later one
// exactly its calls' spacing after the one before (to the sample), a tone
// still sounding faded out under the next one's head, as the outputs do;
// then `tail` of silence after the last one's end.
std::vector<std::int16_t> RenderTones(std::span<const TimedTone> tones, std::chrono::milliseconds tail);

// Writes the samples as a 48 kHz mono 16-bit WAV file at `path`, atomically
// (a new file beside it renamed over it), as the user running us. False when
// the file could not be written; nothing of it is left behind then.
bool WriteToneWav(const std::string& path, std::span<const std::int16_t> samples);

}  // namespace platform
