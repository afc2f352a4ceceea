// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the touch-tone sound set: one 16-bit mono 48 kHz WAV file per key,
// holding that key's frequency pair with soft edges. The build runs it and
// puts the files beside the executable.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "dialer/Keypad.h"

namespace {

constexpr int kSampleRate = 48000;
constexpr int kToneSamples = kSampleRate * 95 / 1000;  // 95 ms
constexpr int kEdgeSamples = kSampleRate * 4 / 1000;   // 4 ms raised-cosine rise and fall
// The sum of both tones may reach this at most: comfortably below -1 dBFS, so
// rounding and any resampling on the way out cannot clip.
constexpr double kPeakDbfs = -1.5;
// The high group is louder, as telephone exchanges expect (it loses more on a line).
constexpr double kTwistDb = 2.0;

std::vector<int16_t> tone(double low, double high)
{
    const double fullScale = 32767.0;
    const double peak = fullScale * std::pow(10.0, kPeakDbfs / 20.0);
    const double ratio = std::pow(10.0, kTwistDb / 20.0);
    const double lowAmp = peak / (1.0 + ratio);
    const double highAmp = lowAmp * ratio;

    std::vector<int16_t> samples(kToneSamples);
    for (int n = 0; n < kToneSamples; ++n) {
        double gain = 1.0;
        const int fromEdge = std::min(n, kToneSamples - 1 - n);
        if (fromEdge < kEdgeSamples)
            gain = 0.5 * (1.0 - std::cos(std::numbers::pi * fromEdge / kEdgeSamples));
        const double t = static_cast<double>(n) / kSampleRate;
        const double v =
            lowAmp * std::sin(2.0 * std::numbers::pi * low * t) + highAmp * std::sin(2.0 * std::numbers::pi * high * t);
        samples[n] = static_cast<int16_t>(std::lround(gain * v));
    }
    // Start and end on silence exactly, so nothing clicks at either end.
    samples.front() = 0;
    samples.back() = 0;
    return samples;
}

void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A canonical 44-byte-header PCM WAV, little-endian whatever the host.
std::string wavFile(const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);  // bytes per second
    put16(out, 2);                // bytes per frame
    put16(out, 16);               // bits per sample
    out += "data";
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';

    // Every key's file under its sound letter; "#.wav" holds the hash tone
    // again, for a "#" that comes from the phone memory.
    std::vector<std::pair<std::string, const dialer::Key*>> files;
    for (const dialer::Key& key : dialer::kKeypad)
        files.emplace_back(std::string(1, key.soundLetter), &key);
    files.emplace_back("#", dialer::KeyForCaption('#'));

    for (const auto& [name, key] : files) {
        const std::string path = dir + name + ".wav";
        const std::string bytes = wavFile(tone(key->lowHz, key->highHz));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
