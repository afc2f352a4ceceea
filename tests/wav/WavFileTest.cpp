// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV reader: what it takes, and headers that lie. A hang would fail the
// test through its time limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/WavFile.h"

namespace {

using platform::ParseWav;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void PutTag(Bytes& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

// A chunk as the file states it: its tag, the size it declares, its body.
struct Chunk {
    const char* tag;
    std::uint32_t declared;
    Bytes body;
};

Chunk Fmt(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes b;
    Put16(b, code);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * (bits / 8u));
    Put16(b, std::uint16_t(channels * (bits / 8u)));
    Put16(b, bits);
    return {"fmt ", std::uint32_t(b.size()), b};
}

Chunk Data(Bytes body)
{
    return {"data", std::uint32_t(body.size()), body};
}

Bytes Wav(std::initializer_list<Chunk> chunks)
{
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(b, c.tag);
        Put32(b, c.declared);
        b.insert(b.end(), c.body.begin(), c.body.end());
    }
    return b;
}

Bytes Pcm16(std::initializer_list<std::int16_t> samples)
{
    Bytes b;
    for (const std::int16_t s : samples)
        Put16(b, std::uint16_t(s));
    return b;
}

TEST(WavFile, ReadsPcmAndFloatAsFramesInRange)
{
    const auto mono = ParseWav(Wav({Fmt(1, 1, 48000, 16), Data(Pcm16({0, 16384, -32768}))}));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->rate, 48000);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->samples, (std::vector<float>{0.0f, 0.5f, -1.0f}));

    // A chunk of no interest (odd-sized, so padded) before the data; 8-bit stereo.
    const auto stereo = ParseWav(Wav({Fmt(1, 2, 8000, 8), Chunk{"LIST", 3, {1, 2, 3, 0}}, Data({128, 0, 255, 128})}));
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->samples, (std::vector<float>{0.0f, -1.0f, 127.0f / 128.0f, 0.0f}));

    // Float, with a NaN and an out-of-range value kept out of the mix.
    Bytes floats;
    for (const std::uint32_t word : {0x3F000000u, 0x7FC00000u, 0x40000000u})  // 0.5, NaN, 2.0
        Put32(floats, word);
    const auto f = ParseWav(Wav({Fmt(3, 1, 44100, 32), Data(floats)}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->samples, (std::vector<float>{0.5f, 0.0f, 1.0f}));

    // 24-bit, and a data chunk cut short by the end of the file: whole frames only.
    Chunk cut = Data({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01});
    cut.declared = 600;
    const auto wide = ParseWav(Wav({Fmt(1, 1, 96000, 24), cut}));
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->samples.size(), 2u);
    EXPECT_EQ(wide->samples[0], -1.0f);
    EXPECT_NEAR(wide->samples[1], 1.0f, 1e-6);
}

// The Windows reader's walk added the declared size to its offset unchecked:
// on a 32-bit build 20 + 0xFFFFFFF8 wraps round to 12, the first chunk again,
// for ever. The walk's step over a 32-bit offset ends there instead, and no
// declared size takes it back to or before where it was.
TEST(WavFile, AChunkSizeThatWrapsA32BitOffsetEndsTheWalk)
{
    using Offset32 = std::uint32_t;
    EXPECT_EQ(platform::NextChunk<Offset32>(12, 0xFFFFFFF8u, 44), std::nullopt);
    for (const std::uint32_t declared : {0xFFFFFFF8u, 0xFFFFFFF7u, 0xFFFFFFFFu, 0xFFFFFFF0u, 0x80000000u, 24u, 25u}) {
        SCOPED_TRACE(declared);
        for (const Offset32 end : {Offset32(44), Offset32(0xFFFFFF00u), std::numeric_limits<Offset32>::max()}) {
            const auto next = platform::NextChunk<Offset32>(12, declared, end);
            if (next) {
                EXPECT_GT(*next, Offset32(12));
                EXPECT_LE(*next, end);
            }
        }
    }
    EXPECT_EQ(platform::NextChunk<Offset32>(12, 16, 44), Offset32(36));
    EXPECT_EQ(platform::NextChunk<Offset32>(12, 15, 44), Offset32(36));  // with its pad byte

    // The 44-byte file itself.
    Chunk huge = Fmt(1, 1, 48000, 16);
    huge.declared = 0xFFFFFFF8u;
    const Bytes file = Wav({huge, Data({})});
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(ParseWav(file), std::nullopt) << "its data chunk lies inside the first chunk's declared size";
}

// Headers that are not a tone, or lie about their sizes: each is refused, or
// read within the file's bytes.
TEST(WavFile, MalformedHeaders)
{
    const Bytes oneFrame = Pcm16({1000});
    Chunk shortFmt = Fmt(1, 1, 48000, 16);
    shortFmt.body.resize(10);
    shortFmt.declared = 10;
    Chunk fmtPastEnd = Fmt(1, 1, 48000, 16);
    fmtPastEnd.declared = 0xFFFFFFFFu;
    Chunk oddPastEnd = Data(oneFrame);
    oddPastEnd.declared = 0xFFFFFFF9u;
    Bytes notRiff = Wav({Fmt(1, 1, 48000, 16), Data(oneFrame)});
    notRiff[0] = 'X';
    Bytes notWave = Wav({Fmt(1, 1, 48000, 16), Data(oneFrame)});
    notWave[8] = 'X';
    Bytes riffCut = Wav({});
    riffCut.resize(11);
    Bytes badExtensible = Wav({Fmt(0xFFFE, 1, 48000, 16), Data(oneFrame)});

    struct Case {
        const char* what;
        Bytes file;
        std::optional<std::size_t> samples;  // nullopt: refused
    };
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"RIFF header cut short", riffCut, std::nullopt},
        {"no chunks", Wav({}), std::nullopt},
        {"not RIFF", notRiff, std::nullopt},
        {"not WAVE", notWave, std::nullopt},
        {"no fmt", Wav({Data(oneFrame)}), std::nullopt},
        {"no data", Wav({Fmt(1, 1, 48000, 16)}), std::nullopt},
        {"fmt too short", Wav({shortFmt, Data(oneFrame)}), std::nullopt},
        {"fmt past the end", Wav({fmtPastEnd, Data(oneFrame)}), std::nullopt},
        {"a half chunk header",
         [] {
             Bytes b = Wav({Fmt(1, 1, 48000, 16)});
             PutTag(b, "dat");
             return b;
         }(),
         std::nullopt},
        {"compressed", Wav({Fmt(2, 1, 48000, 16), Data(oneFrame)}), std::nullopt},
        {"extensible without its sub-format", badExtensible, std::nullopt},
        {"12-bit", Wav({Fmt(1, 1, 48000, 12), Data(oneFrame)}), std::nullopt},
        {"64-bit float", Wav({Fmt(3, 1, 48000, 64), Data(Bytes(8, 0))}), std::nullopt},
        {"no channels", Wav({Fmt(1, 0, 48000, 16), Data(oneFrame)}), std::nullopt},
        {"nine channels", Wav({Fmt(1, 9, 48000, 16), Data(Bytes(18, 0))}), std::nullopt},
        {"rate 0", Wav({Fmt(1, 1, 0, 16), Data(oneFrame)}), std::nullopt},
        {"rate 1 Hz", Wav({Fmt(1, 1, 1, 16), Data(oneFrame)}), std::nullopt},
        {"rate 0xFFFFFFFF", Wav({Fmt(1, 1, 0xFFFFFFFFu, 16), Data(oneFrame)}), std::nullopt},
        {"data size 0xFFFFFFF9, odd, past the end", Wav({Fmt(1, 1, 48000, 16), oddPastEnd}), 1},
        {"half a frame", Wav({Fmt(1, 2, 48000, 16), Data(oneFrame)}), 0},
        {"a second data chunk is not read", Wav({Fmt(1, 1, 48000, 16), Data(oneFrame), Data(Pcm16({1, 2}))}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sound = ParseWav(c.file);
        ASSERT_EQ(sound.has_value(), c.samples.has_value());
        if (sound) {
            EXPECT_EQ(sound->samples.size(), *c.samples);
        }
    }
}

}  // namespace
