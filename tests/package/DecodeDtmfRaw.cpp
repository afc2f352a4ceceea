// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the keys heard in raw 48 kHz mono 16-bit audio (what SDL's disk
// driver writes, or a recording of a sink), from a byte offset on: the
// end-to-end tests' ears. With --tones two more lines follow: how many
// separate tones start there, then each one's distance from the one before;
// and how long each tone sounds. Both in milliseconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "SoundAnalysis.h"

int main(int argc, char* argv[])
{
    const bool tones = argc > 1 && std::strcmp(argv[1], "--tones") == 0;
    const int first = tones ? 2 : 1;
    if (argc < first + 1 || argc > first + 2) {
        std::fprintf(stderr, "usage: %s [--tones] FILE [BYTE-OFFSET]\n", argv[0]);
        return 2;
    }
    try {
        std::vector<int16_t> samples = soundtest::readRaw16(argv[first]);
        const size_t skip = argc == first + 2 ? std::strtoul(argv[first + 1], nullptr, 10) / 2 : 0;
        if (skip > samples.size())
            return 1;
        samples.erase(samples.begin(), samples.begin() + long(skip));
        std::printf("%s\n", soundtest::decodeDtmf48k(samples).c_str());
        if (tones) {
            constexpr double kMsPerSample = 1000.0 / 48000;
            const std::vector<soundtest::ToneSpan> spans = soundtest::findTones(samples, 48000);
            std::printf("%zu", spans.size());
            for (size_t i = 1; i < spans.size(); ++i)
                std::printf(" %.1f", double(spans[i].start - spans[i - 1].start) * kMsPerSample);
            std::printf("\n");
            for (size_t i = 0; i < spans.size(); ++i)
                std::printf("%s%.1f", i ? " " : "", double(spans[i].end - spans[i].start) * kMsPerSample);
            std::printf("\n");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
