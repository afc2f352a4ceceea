// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <spandsp.h>
}

namespace soundtest {

namespace {

constexpr double kPi = std::numbers::pi;

// Joins the bytes by shifting, low byte first, so the result is the same on a host of either byte
// order: 0x34, 0x12 gives 0x1234. The caller must make sure that both bytes exist.
uint32_t le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
uint32_t le32(const unsigned char* p)
{
    return le16(p) | (le16(p + 2) << 16);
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

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// DFT of a Hann-windowed segment at one frequency, phase referred to the segment start.
std::complex<double> windowedDft(const int16_t* x, size_t n, double rate, double freq, double* windowSum)
{
    // The phasor starts at 1 for i = 0, whatever x points to. Segments taken at different places
    // therefore keep their own starting phase, which measureFrequency compares.
    std::complex<double> acc = 0;
    double sum = 0;
    const double w = 2 * kPi * freq / rate;
    for (size_t i = 0; i < n; ++i) {
        // The half-sample offset makes the window symmetric about the middle of the segment; for
        // two or more samples the weights add up to n / 2.
        const double win = 0.5 - 0.5 * std::cos(2 * kPi * (i + 0.5) / n);
        sum += win;
        acc += win * x[i] * std::polar(1.0, -w * static_cast<double>(i));
    }
    if (windowSum)
        *windowSum = sum;
    return acc;
}

}  // namespace

WavData readWav(const std::string& path)
{
    const std::string bytes = readFile(path);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        throw std::runtime_error(path + ": not a RIFF/WAVE file");
    // The RIFF size leaves out its own 8-byte header, so a truncated file or one with extra bytes
    // at the end is rejected here.
    if (le32(p + 4) + 8 != bytes.size())
        throw std::runtime_error(path + ": RIFF size does not match the file");
    WavData wav;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = le32(p + pos + 4);
        if (pos + 8 + size > bytes.size())
            throw std::runtime_error(path + ": chunk runs past the end");
        const unsigned char* body = p + pos + 8;
        // A format chunk shorter than 16 bytes is passed over like an unknown chunk, and the file
        // then fails for lack of a format.
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && size >= 16) {
            wav.formatTag = static_cast<int>(le16(body));
            wav.channels = static_cast<int>(le16(body + 2));
            wav.rate = static_cast<int>(le32(body + 4));
            wav.bits = static_cast<int>(le16(body + 14));
            // Byte rate and block size are stored although they follow from the other fields.
            // 48000 Hz, mono, 16 bits must give 96000 and 2.
            if (le32(body + 8) != static_cast<uint32_t>(wav.rate * wav.channels * wav.bits / 8) ||
                le16(body + 12) != static_cast<uint32_t>(wav.channels * wav.bits / 8))
                throw std::runtime_error(path + ": inconsistent format chunk");
            haveFormat = true;
        } else if (std::memcmp(p + pos, "data", 4) == 0) {
            // The samples can't be interpreted before tag and width are known, so the order of the
            // chunks matters.
            if (!haveFormat)
                throw std::runtime_error(path + ": data before format");
            // Other formats still load without an error, but with `samples` left empty, so callers
            // have to look at the format fields. An odd last byte is dropped.
            if (wav.formatTag == 1 && wav.bits == 16)
                for (uint32_t i = 0; i + 1 < size; i += 2)
                    wav.samples.push_back(static_cast<int16_t>(le16(body + i)));
            haveData = true;
        }
        // Chunks start at even offsets; the pad byte after an odd-sized body isn't included in its
        // size field.
        pos += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        throw std::runtime_error(path + ": missing format or data chunk");
    return wav;
}

void writeWav(const std::string& path, int rate, int channels, int bits, const std::vector<int>& samples)
{
    const int bytesPerSample = bits / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * bytesPerSample);
    std::string out = "RIFF";
    // 36 is "WAVE" (4), the whole format chunk (24) and the data chunk's header (8). One 8-bit
    // sample gives 36 + 1 + 1 = 38 in a file of 46 bytes, the match readWav insists on.
    put32(out, 36 + dataBytes + (dataBytes & 1));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bytesPerSample);
    put16(out, channels * bytesPerSample);
    put16(out, bits);
    out += "data";
    put32(out, dataBytes);
    for (int s : samples) {
        // Input is centred on zero for both widths: at 8 bits, -128 is stored as 0 and 127 as 255.
        // Values out of range are clamped, as wrapping would turn a peak into a jump to the
        // opposite sign.
        if (bits == 8)
            out.push_back(static_cast<char>(std::clamp(s + 128, 0, 255)));  // 8-bit WAV is unsigned
        else
            put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -32768, 32767))));
    }
    if (dataBytes & 1)
        out.push_back('\0');
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::vector<int16_t> readRaw16(const std::string& path)
{
    const std::string bytes = readFile(path);
    // The division drops an odd last byte.
    std::vector<int16_t> out(bytes.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(le16(p + 2 * i));
    return out;
}

std::vector<double> dualTone(double f1, double a1, double f2, double a2, int rate, double seconds)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    const size_t edge = static_cast<size_t>(0.004 * rate);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t fromEdge = std::min(i, n - 1 - i);
        // The gain depends on the distance to the nearer end, so rise and fall mirror each other
        // and the first and last samples are exactly 0. At 48 kHz the edge is 192 samples, and the
        // gain is 0.5 at distance 96.
        const double g = fromEdge < edge ? 0.5 * (1 - std::cos(kPi * fromEdge / edge)) : 1.0;
        const double t = static_cast<double>(i) / rate;
        out[i] = g * (a1 * std::sin(2 * kPi * f1 * t) + a2 * std::sin(2 * kPi * f2 * t));
    }
    return out;
}

std::vector<int16_t> downsample48kTo8k(const std::vector<int16_t>& in)
{
    // Blackman-windowed sinc: passes the DTMF band (up to 1.7 kHz) untouched and is
    // far down (>70 dB) from 4 kHz on, so nothing folds into the band.
    constexpr int kTaps = 289;
    constexpr double kCutoff = 3300.0 / 48000.0;
    // Computed on the first call and kept for later ones.
    static const std::vector<double> taps = [] {
        std::vector<double> h(kTaps);
        double sum = 0;
        for (int i = 0; i < kTaps; ++i) {
            const double m = i - (kTaps - 1) / 2.0;
            // The middle tap, i = 144, has m = 0, where the formula would be 0 / 0; its limit is
            // used instead.
            const double sinc = m == 0 ? 2 * kCutoff : std::sin(2 * kPi * kCutoff * m) / (kPi * m);
            const double win =
                0.42 - 0.5 * std::cos(2 * kPi * i / (kTaps - 1)) + 0.08 * std::cos(4 * kPi * i / (kTaps - 1));
            h[i] = sinc * win;
            sum += h[i];
        }
        // Scaling the taps to a sum of 1 keeps a constant signal at its level, so amplitudes
        // survive the resampling.
        for (double& v : h)
            v /= sum;
        return h;
    }();
    std::vector<int16_t> out;
    out.reserve(in.size() / 6 + 1);
    for (size_t c = 0; c < in.size(); c += 6) {
        double acc = 0;
        for (int k = 0; k < kTaps; ++k) {
            // The filter is centred on input sample c, so output sample j lines up with input
            // sample 6j and no delay is added. Positions outside the input count as zeros.
            const long idx = static_cast<long>(c) + k - (kTaps - 1) / 2;
            if (idx >= 0 && idx < static_cast<long>(in.size()))
                acc += taps[k] * in[idx];
        }
        out.push_back(static_cast<int16_t>(std::clamp(std::lround(acc), -32768L, 32767L)));
    }
    return out;
}

std::string decodeDtmf8k(const std::vector<int16_t>& in)
{
    // With no callback given, the receiver queues the digits it detects, and collect() fetches
    // them.
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    std::string digits;
    // The extra byte is for the terminating zero that dtmf_rx_get writes after the digits.
    char buf[MAX_DTMF_DIGITS + 1];
    auto collect = [&] {
        const size_t n = dtmf_rx_get(rx, buf, MAX_DTMF_DIGITS);
        digits.append(buf, n);
    };
    std::vector<int16_t> padded = in;
    padded.resize(in.size() + 800, 0);  // silence after the end lets the last key finish
    // Blocks of 160 samples are 20 ms. Fetching after each one keeps the receiver's limited queue
    // from filling up in a long recording.
    for (size_t pos = 0; pos < padded.size(); pos += 160) {
        const int chunk = static_cast<int>(std::min<size_t>(160, padded.size() - pos));
        dtmf_rx(rx, padded.data() + pos, chunk);
        collect();
    }
    dtmf_rx_free(rx);
    return digits;
}

std::string decodeDtmf48k(const std::vector<int16_t>& in)
{
    return decodeDtmf8k(downsample48kTo8k(in));
}

double amplitudeAt(const int16_t* x, size_t n, double rate, double freq)
{
    double sum = 0;
    const std::complex<double> X = windowedDft(x, n, rate, freq, &sum);
    // A real tone splits its energy between positive and negative frequency, so the DFT sees A *
    // sum / 2. With sum = 50, an amplitude of 1000 shows up as about 25000 and is scaled back to
    // 1000.
    return 2 * std::abs(X) / sum;
}

double measureFrequency(const int16_t* x, size_t n, double rate, double nominal)
{
    double best = nominal, bestAmp = -1;
    for (double f = nominal - 40; f <= nominal + 40; f += 0.5) {
        const double a = amplitudeAt(x, n, rate, f);
        if (a > bestAmp) {
            bestAmp = a;
            best = f;
        }
    }
    // Two overlapping halves, D samples apart: the phase advances by 2 pi f D / rate.
    const size_t half = n / 2;
    // For odd n the middle sample is skipped by the first half: n = 101 gives half = 50 and d =
    // 51, and the second half still ends on the last sample.
    const size_t d = n - half;
    const std::complex<double> a = windowedDft(x, half, rate, best, nullptr);
    const std::complex<double> b = windowedDft(x + d, half, rate, best, nullptr);
    const double advance = std::arg(b * std::conj(a));
    const double expected = 2 * kPi * best * d / rate;
    // Phases are known only up to whole turns, so the difference is folded into half a turn either
    // way. That is unambiguous while `best` is within rate / (2d) of the true frequency: 15 Hz for
    // d = 1600 at 48 kHz, far wider than the 0.5 Hz search step. A residual of 0.1 rad then
    // corrects by about 0.48 Hz.
    double residual = std::remainder(advance - expected, 2 * kPi);
    return best + residual * rate / (2 * kPi * d);
}

double TwoToneFit::at(long i, double f1, double f2, double rate) const
{
    const double t = static_cast<double>(i) / rate;
    return amp1 * std::cos(2 * kPi * f1 * t + phase1) + amp2 * std::cos(2 * kPi * f2 * t + phase2);
}

TwoToneFit fitTwoTones(const int16_t* x, size_t n, long firstIndex, double f1, double f2, double rate)
{
    // Normal equations of x ~ c1 cos w1 t + s1 sin w1 t + c2 cos w2 t + s2 sin w2 t.
    double m[4][5] = {};
    for (size_t k = 0; k < n; ++k) {
        // Time counts from index 0, not from the segment start, so the phases fit TwoToneFit::at()
        // for indices outside the fitted segment too.
        const double t = static_cast<double>(firstIndex + static_cast<long>(k)) / rate;
        const double basis[4] = {std::cos(2 * kPi * f1 * t), std::sin(2 * kPi * f1 * t), std::cos(2 * kPi * f2 * t),
                                 std::sin(2 * kPi * f2 * t)};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][4] += basis[r] * x[k];
        }
    }
    // Each column is cleared above and below its pivot, which leaves a diagonal matrix and needs
    // no back-substitution. f1 and f2 must differ and the segment must be long enough to tell them
    // apart, or a pivot comes out near zero.
    for (int col = 0; col < 4; ++col) {  // Gauss-Jordan with partial pivoting
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        std::swap(m[col], m[pivot]);
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double factor = m[r][col] / m[col][col];
            for (int c = col; c < 5; ++c)
                m[r][c] -= factor * m[col][c];
        }
    }
    const double c1 = m[0][4] / m[0][0], s1 = m[1][4] / m[1][1];
    const double c2 = m[2][4] / m[2][2], s2 = m[3][4] / m[3][3];
    TwoToneFit fit;
    fit.amp1 = std::hypot(c1, s1);
    // A cos(wt + p) expands to A cos p cos wt - A sin p sin wt, hence the minus sign. A pure sine,
    // c1 = 0 and s1 = 1, gives amplitude 1 and phase -pi/2.
    fit.phase1 = std::atan2(-s1, c1);
    fit.amp2 = std::hypot(c2, s2);
    fit.phase2 = std::atan2(-s2, c2);
    return fit;
}

std::vector<ToneSpan> findTones(const std::vector<int16_t>& x, int rate, int threshold, double quietMs)
{
    const long quiet = static_cast<long>(quietMs * rate / 1000.0);
    std::vector<ToneSpan> tones;
    // Placed so far back that a loud sample at index 0 already opens a span; tones.back() below
    // therefore never meets an empty list.
    long lastLoud = -quiet - 1;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::abs(static_cast<int>(x[i])) < threshold)
            continue;
        // Shorter dips, such as a tone's own zero crossings, stay within the span. With quiet =
        // 960, loud samples at 1000 and 1960 share a tone, while 1000 and 1961 have 960 quiet
        // samples between them and are split.
        if (static_cast<long>(i) - lastLoud > quiet)
            tones.push_back({i, i});
        tones.back().end = i + 1;
        lastLoud = static_cast<long>(i);
    }
    return tones;
}

std::vector<size_t> findOnsets(const std::vector<int16_t>& x, int rate, int threshold, double quietMs)
{
    std::vector<size_t> onsets;
    for (const ToneSpan& tone : findTones(x, rate, threshold, quietMs))
        onsets.push_back(tone.start);
    return onsets;
}

size_t alignOnset(const std::vector<int16_t>& x, size_t approx, const std::vector<int16_t>& reference, size_t search)
{
    const size_t len = std::min<size_t>(reference.size(), 960);
    size_t best = approx;
    double bestScore = -1;
    // The offsets are unsigned, so a search reaching back before the start is cut off at 0.
    const size_t from = approx > search ? approx - search : 0;
    // If the reference fits at none of the offsets, the loop never runs and `approx` is returned
    // unchanged.
    for (size_t at = from; at <= approx + search && at + len <= x.size(); ++at) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < len; ++i) {
            dot += static_cast<double>(x[at + i]) * reference[i];
            energy += static_cast<double>(x[at + i]) * x[at + i];
        }
        // Dividing by the signal's energy stops a louder stretch from winning over a better match.
        // The reference's energy is the same at every offset, so it can be left out.
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        // The first of several equal scores wins; in pure silence, where each score is 0, that is
        // the earliest offset searched.
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace soundtest
