// SPDX-License-Identifier: GPL-3.0-or-later
// The generated sound set: every file holds its own key's tone pair, decodes to
// that key, and meets the level, twist, length and edge targets.
#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "SoundAnalysis.h"
#include "platform/ProgramDir.h"

namespace {

using soundtest::WavData;

struct SoundFileCase {
    const char* file;  // name without ".wav"
    char key;          // what a decoder must hear
    double low, high;  // the tone pair of that key
};

const SoundFileCase kFiles[] = {
    {"1", '1', 697, 1209}, {"2", '2', 697, 1336}, {"3", '3', 697, 1477}, {"A", 'A', 697, 1633}, {"4", '4', 770, 1209},
    {"5", '5', 770, 1336}, {"6", '6', 770, 1477}, {"B", 'B', 770, 1633}, {"7", '7', 852, 1209}, {"8", '8', 852, 1336},
    {"9", '9', 852, 1477}, {"C", 'C', 852, 1633}, {"H", '*', 941, 1209}, {"0", '0', 941, 1336}, {"K", '#', 941, 1477},
    {"D", 'D', 941, 1633}, {"#", '#', 941, 1477},
};

std::string soundPath(const char* name)
{
    return platform::ProgramDir() + name + ".wav";
}

// Level of the steady part, in dB below full scale.
double steadyRmsDbfs(const WavData& wav, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(wav.samples[i]) * wav.samples[i];
    return 20 * std::log10(std::sqrt(sum / (to - from)) / 32768.0);
}

// Fits a raised-cosine ramp to the gain profile at one edge; returns its length
// in samples, and the worst deviation from that shape in `misfit`.
size_t fitEdge(const std::vector<double>& gain, const std::vector<bool>& usable, double& misfit)
{
    size_t bestLength = 0;
    double bestError = 1e300;
    const size_t maxLength = std::min<size_t>(gain.size(), 48 * 15);
    for (size_t length = 1; length < maxLength; ++length) {
        double error = 0;
        for (size_t i = 0; i < maxLength; ++i) {
            if (!usable[i])
                continue;
            const double model = i < length ? 0.5 * (1 - std::cos(M_PI * i / length)) : 1.0;
            error += (gain[i] - model) * (gain[i] - model);
        }
        if (error < bestError) {
            bestError = error;
            bestLength = length;
        }
    }
    misfit = 0;
    for (size_t i = 0; i < maxLength; ++i) {
        if (!usable[i])
            continue;
        const double model = i < bestLength ? 0.5 * (1 - std::cos(M_PI * i / bestLength)) : 1.0;
        misfit = std::max(misfit, std::abs(gain[i] - model));
    }
    return bestLength;
}

class SoundFiles : public ::testing::TestWithParam<SoundFileCase> {};

TEST_P(SoundFiles, HoldsItsKeysTonePairWithinTargets)
{
    const SoundFileCase& c = GetParam();
    const WavData wav = soundtest::readWav(soundPath(c.file));
    ASSERT_EQ(wav.formatTag, 1);
    ASSERT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.bits, 16);
    const auto& x = wav.samples;
    const double rate = wav.rate;
    ASSERT_GT(x.size(), 1000u);

    // An independent decoder hears exactly this key, once.
    EXPECT_EQ(soundtest::decodeDtmf48k(x), std::string(1, c.key));

    // Silent at both ends, 90 to 100 ms of tone.
    EXPECT_EQ(x.front(), 0);
    EXPECT_EQ(x.back(), 0);
    const double fileMs = x.size() * 1000.0 / rate;
    EXPECT_GE(fileMs, 90.0);
    EXPECT_LE(fileMs, 100.0);
    const auto first = std::find_if(x.begin(), x.end(), [](int16_t v) { return v != 0; }) - x.begin();
    const auto last = x.rend() - std::find_if(x.rbegin(), x.rend(), [](int16_t v) { return v != 0; }) - 1;
    const double toneMs = (last - first + 1) * 1000.0 / rate;
    EXPECT_GE(toneMs, 90.0);
    EXPECT_LE(toneMs, 100.0);

    // Peak at or below -1 dBFS.
    int peak = 0;
    for (int16_t v : x)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0);

    // Frequencies within 0.1 %, measured in the steady middle (6 ms off each end).
    const size_t margin = static_cast<size_t>(0.006 * rate);
    const size_t from = static_cast<size_t>(first) + margin, to = static_cast<size_t>(last) + 1 - margin;
    const double low = soundtest::measureFrequency(&x[from], to - from, rate, c.low);
    const double high = soundtest::measureFrequency(&x[from], to - from, rate, c.high);
    EXPECT_NEAR(low, c.low, c.low * 0.001);
    EXPECT_NEAR(high, c.high, c.high * 0.001);

    // High group 2 dB (+/- 0.2) above the low group.
    const soundtest::TwoToneFit fit =
        soundtest::fitTwoTones(&x[from], to - from, static_cast<long>(from), low, high, rate);
    const double twist = 20 * std::log10(fit.amp2 / fit.amp1);
    EXPECT_NEAR(twist, 2.0, 0.2);
    // Nothing but the two tones: the fit leaves only rounding noise behind.
    double residual = 0, total = 0;
    for (size_t i = from; i < to; ++i) {
        const double e = x[i] - fit.at(static_cast<long>(i), low, high, rate);
        residual += e * e;
        total += static_cast<double>(x[i]) * x[i];
    }
    EXPECT_LT(10 * std::log10(residual / total), -60.0);

    // Raised-cosine edges of 3 to 5 ms: the gain profile is the signal divided by
    // the fitted steady tone, wherever that tone is not near a zero crossing.
    const double fitPeak = fit.amp1 + fit.amp2;
    for (int side = 0; side < 2; ++side) {
        std::vector<double> gain;
        std::vector<bool> usable;
        for (long k = 0; k < static_cast<long>(0.015 * rate); ++k) {
            const long i = side == 0 ? first + k : last - k;
            const double model = fit.at(i, low, high, rate);
            usable.push_back(std::abs(model) > 0.3 * fitPeak);
            gain.push_back(usable.back() ? x[i] / model : 0.0);
        }
        double misfit = 0;
        const double edgeMs = fitEdge(gain, usable, misfit) * 1000.0 / rate;
        EXPECT_GE(edgeMs, 3.0) << (side == 0 ? "rise" : "fall");
        EXPECT_LE(edgeMs, 5.0) << (side == 0 ? "rise" : "fall");
        EXPECT_LT(misfit, 0.01) << (side == 0 ? "rise" : "fall");
    }

    RecordProperty("low_hz", std::to_string(low));
    RecordProperty("high_hz", std::to_string(high));
    std::printf("%-6s key %c  low %9.4f Hz  high %9.4f Hz  twist %+.3f dB  peak %.2f dBFS  rms %.3f dBFS  %.1f ms\n",
                (std::string(c.file) + ".wav").c_str(), c.key, low, high, twist, 20 * std::log10(peak / 32768.0),
                steadyRmsDbfs(wav, from, to), toneMs);
}

INSTANTIATE_TEST_SUITE_P(All, SoundFiles, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<SoundFileCase>& info) {
                             const std::string f = info.param.file;
                             return f == "#" ? std::string("Hash") : "File" + f;
                         });

// Level as the power of the two fitted tones: the plain RMS of a window would
// also depend on how many beats between the tones the window happens to hold.
TEST(SoundSet, AllFilesEqualInLevelWithinATenthOfADecibel)
{
    std::map<std::string, double> levels;
    for (const SoundFileCase& c : kFiles) {
        const WavData wav = soundtest::readWav(soundPath(c.file));
        const size_t margin = static_cast<size_t>(0.010 * wav.rate);
        const size_t n = wav.samples.size() - 2 * margin;
        const soundtest::TwoToneFit fit =
            soundtest::fitTwoTones(&wav.samples[margin], n, static_cast<long>(margin), c.low, c.high, wav.rate);
        levels[c.file] = 10 * std::log10((fit.amp1 * fit.amp1 + fit.amp2 * fit.amp2) / 2 / (32768.0 * 32768.0));
    }
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
    std::printf("tone level from %.4f dBFS (%s.wav) to %.4f dBFS (%s.wav)\n", lo->second, lo->first.c_str(), hi->second,
                hi->first.c_str());
    EXPECT_LE(hi->second - lo->second, 0.1) << lo->first << ".wav vs " << hi->first << ".wav";
}

TEST(SoundSet, HashFileHoldsTheSameToneAsK)
{
    EXPECT_EQ(soundtest::readWav(soundPath("#")).samples, soundtest::readWav(soundPath("K")).samples);
}

// Wherever the test program was copied to: its own folder, with the separator.
TEST(ProgramDir, IsTheRunningExecutablesFolderWithTrailingSeparator)
{
    const std::string dir = platform::ProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::path(dir).is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(dir + program_invocation_short_name, "/proc/self/exe"));
}

}  // namespace
