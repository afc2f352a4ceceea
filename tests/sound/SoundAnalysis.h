// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring helpers for the sound tests: WAV reading and writing, a 48 kHz to
// 8 kHz resampler, an independent DTMF decoder (spandsp), tone fitting, onsets.
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

struct WavData {
    int formatTag = 0;  // 1 = PCM
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // only filled for 16-bit PCM
};

// Parses a RIFF/WAVE file chunk by chunk; throws std::runtime_error if it is not one.
WavData readWav(const std::string& path);
// Writes integer PCM samples (interleaved) as a WAV file of 8 or 16 bits.
void writeWav(const std::string& path, int rate, int channels, int bits, const std::vector<int>& samples);
// Raw 16-bit little-endian samples.
std::vector<int16_t> readRaw16(const std::string& path);

// A two-tone signal with raised-cosine edges, for sounds the tests make themselves.
std::vector<double> dualTone(double f1, double a1, double f2, double a2, int rate, double seconds);

// Low-pass (windowed sinc) and keep every sixth sample.
std::vector<int16_t> downsample48kTo8k(const std::vector<int16_t>& in);
// The keys spandsp's DTMF receiver hears in 8 kHz audio.
std::string decodeDtmf8k(const std::vector<int16_t>& in);
std::string decodeDtmf48k(const std::vector<int16_t>& in);

// Frequency of the strongest component near `nominal`: a coarse windowed-DFT
// peak search, refined by the phase advance between two halves of the segment.
double measureFrequency(const int16_t* x, size_t n, double rate, double nominal);

// Least-squares fit of two sinusoids of known frequency to a steady segment.
struct TwoToneFit {
    double amp1 = 0, phase1 = 0, amp2 = 0, phase2 = 0;
    // The fitted signal at absolute sample index i (index 0 = segment start + offset).
    double at(long i, double f1, double f2, double rate) const;
};
TwoToneFit fitTwoTones(const int16_t* x, size_t n, long firstIndex, double f1, double f2, double rate);

// Amplitude of one frequency in a segment (Hann window, so neighbours leak little).
double amplitudeAt(const int16_t* x, size_t n, double rate, double freq);

// The separate tones: where the signal first reaches `threshold` after at
// least `quietMs` below it, to one past the last sample that reaches it before
// the next such quiet stretch (or the end).
struct ToneSpan {
    size_t start = 0;
    size_t end = 0;
};
std::vector<ToneSpan> findTones(const std::vector<int16_t>& x, int rate, int threshold = 1000, double quietMs = 20.0);
// The starts of those tones.
std::vector<size_t> findOnsets(const std::vector<int16_t>& x, int rate, int threshold = 1000, double quietMs = 20.0);

// Where `reference` (a sound as written to its file) starts in `x`, to the sample:
// the offset within `search` samples either side of `approx` at which the first
// 20 ms of the reference correlate best with the signal.
size_t alignOnset(const std::vector<int16_t>& x, size_t approx, const std::vector<int16_t>& reference, size_t search);

}  // namespace soundtest
