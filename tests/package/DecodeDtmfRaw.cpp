// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the keys heard in raw 48 kHz mono 16-bit audio (what SDL's disk
// driver writes), from a byte offset on: the end-to-end test's ears.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "SoundAnalysis.h"

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [BYTE-OFFSET]\n", argv[0]);
        return 2;
    }
    try {
        std::vector<int16_t> samples = soundtest::readRaw16(argv[1]);
        const size_t skip = argc == 3 ? std::strtoul(argv[2], nullptr, 10) / 2 : 0;
        if (skip > samples.size())
            return 1;
        samples.erase(samples.begin(), samples.begin() + long(skip));
        std::printf("%s\n", soundtest::decodeDtmf48k(samples).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
