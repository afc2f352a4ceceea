// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Reads WAV bytes into interleaved float samples and writes 16-bit mono WAV bytes. Reading walks
// the RIFF chunks, keeps the first format and the first data chunk, and converts only after the
// walk, so the two may come in either order. ReadFormat admits only the code and width pairs that
// Sample can convert, which is why Sample has no failure result. Multi-byte fields are put
// together byte by byte, so the host's byte order does not matter.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
// The extensible header's sub-format: the format code, then this fixed tail.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t Le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int bits = 0;
};

std::optional<Format> ReadFormat(std::span<const std::uint8_t> body)
{
    if (body.size() < 16)
        return std::nullopt;
    // The byte rate at offset 8 and the frame size at 12 are skipped; ParseWav works out the frame
    // size from the channels and bits.
    Format format{Le16(&body[0]), Le16(&body[2]), Le32(&body[4]), Le16(&body[14])};
    if (format.code == kExtensible) {
        // cbSize, valid bits, channel mask, then the 16-byte sub-format.
        if (body.size() < 40 || Le16(&body[16]) < 22 || std::memcmp(&body[26], kSubFormatTail, 14) != 0)
            return std::nullopt;
        // From here an extensible file is handled as the plain format its sub-format names.
        format.code = Le16(&body[24]);
    }
    const bool pcm =
        format.code == kPcm && (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool floating = format.code == kFloat && format.bits == 32;
    if (!pcm && !floating)
        return std::nullopt;
    if (format.channels < 1 || format.channels > kMaxWavChannels || format.rate < std::uint32_t(kMinWavRate) ||
        format.rate > std::uint32_t(kMaxWavRate))
        return std::nullopt;
    return format;
}

float Sample(const Format& format, const std::uint8_t* p)
{
    switch (format.bits) {
    case 8: return (float(*p) - 128.0f) / 128.0f;
    case 16: return float(std::int16_t(Le16(p))) / 32768.0f;
    case 24: {
        // Sign-extended through the top byte of a 32-bit word.
        const auto word =
            std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
        // The sample sits in the upper three bytes, so dividing by 256 is exact and keeps the
        // sign. Bytes 00 00 80 make -2147483648, then -8388608, then -1.0.
        return float(word / 256) / 8388608.0f;
    }
    default: break;
    }
    const std::uint32_t word = Le32(p);
    if (format.code == kPcm)
        return float(double(std::int32_t(word)) / 2147483648.0);
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    // A file's NaN or infinity must not reach the mix.
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

std::optional<WavSound> ParseWav(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<Format> format;
    std::span<const std::uint8_t> data;
    bool hasData = false;
    std::size_t at = 12;
    // The subtraction cannot wrap: at starts at 12, which the size check above allows, and
    // NextChunk never returns an offset past the end.
    while (bytes.size() - at >= 8) {
        const std::uint8_t* header = bytes.data() + at;
        const std::uint32_t declared = Le32(header + 4);
        const std::size_t left = bytes.size() - at - 8;
        // A declared size beyond the file's end is cut to the bytes left, so body stays inside the
        // buffer.
        const std::size_t size = declared < left ? std::size_t(declared) : left;
        const std::span<const std::uint8_t> body = bytes.subspan(at + 8, size);
        if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
            format = ReadFormat(body);
            if (!format)
                return std::nullopt;
        } else if (std::memcmp(header, "data", 4) == 0 && !hasData) {
            data = body;
            hasData = true;
        }
        const std::optional<std::size_t> next = NextChunk(at, declared, bytes.size());
        if (!next)
            break;
        at = *next;
    }
    if (!format || !hasData)
        return std::nullopt;
    WavSound sound;
    sound.rate = int(format->rate);
    sound.channels = format->channels;
    const std::size_t sampleBytes = std::size_t(format->bits / 8);
    // Division drops a partial last frame: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, 4
    // samples. ReadFormat has ruled out a zero divisor.
    const std::size_t frames = data.size() / (sampleBytes * std::size_t(format->channels));
    sound.samples.resize(frames * std::size_t(format->channels));
    for (std::size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = Sample(*format, data.data() + i * sampleBytes);
    return sound;
}

std::string EncodeWav16Mono(std::span<const std::int16_t> samples, int rate)
{
    const std::uint64_t dataBytes = std::uint64_t(samples.size()) * 2;
    // The RIFF size counts all that follows its own 8 bytes: 36 bytes of header plus the data. For
    // 100 samples that is 236, in a file of 244 bytes.
    if (dataBytes > 0xFFFFFFFFull - 36)
        return {};
    std::string out;
    out.reserve(std::size_t(44 + dataBytes));
    const auto put16 = [&out](std::uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    const auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out += "RIFF";
    put32(std::uint32_t(36 + dataBytes));
    out += "WAVEfmt ";
    put32(16);
    put16(kPcm);
    put16(1);
    put32(std::uint32_t(rate));
    put32(std::uint32_t(rate) * 2);  // bytes a second
    put16(2);                        // bytes a frame
    put16(16);
    out += "data";
    put32(std::uint32_t(dataBytes));
    for (const std::int16_t sample : samples)
        put16(std::uint16_t(sample));
    return out;
}

}  // namespace platform
