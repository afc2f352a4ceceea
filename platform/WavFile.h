// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reader of WAV files, for every sound output, and the writer of the
// files the command line renders: plain C++ over the
// file's bytes, so the Linux and the Windows fronts read a tone alike and it
// can be fuzzed. Takes integer PCM of 8, 16, 24 or 32 bits and 32-bit float,
// plain or in the extensible header, 1 to 8 channels. The chunk sizes come
// from the file and are never trusted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Rates outside these are not tones: converting one would make a small file huge.
inline constexpr int kMinWavRate = 1000;
inline constexpr int kMaxWavRate = 768000;
inline constexpr int kMaxWavChannels = 8;

struct WavSound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved frames, each sample in [-1, 1]
};

// The chunk walk's step: where the chunk after the one whose header starts at
// `at` begins, or nullopt when its declared size (and the pad byte an odd
// size has) reaches `end`, so that nothing follows. The caller has checked
// that the header (8 bytes) lies before `end`. Written for any width of
// offset, so that a 32-bit build's arithmetic can be checked on any machine:
// no declared size can wrap the offset round to where the walk has been.
template <class Offset>
constexpr std::optional<Offset> NextChunk(Offset at, std::uint32_t declared, Offset end)
{
    const Offset left = end - at - 8;
    if (declared >= left || left - declared < (declared & 1u))
        return std::nullopt;
    return Offset(at + 8 + declared + (declared & 1u));
}

// The sound in a WAV file's bytes; nullopt when they are not a WAV file of a
// kind this reader takes. A data chunk cut short by the file's end gives the
// whole frames that are there.
std::optional<WavSound> ParseWav(std::span<const std::uint8_t> bytes);

// The bytes of a 16-bit PCM WAV file of one channel at `rate` holding
// `samples`: the plain 44-byte header, then the data. Empty when the data
// would not fit a WAV file's 32-bit sizes.
std::string EncodeWav16Mono(std::span<const std::int16_t> samples, int rate);

}  // namespace platform
