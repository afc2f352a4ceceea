// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tone file read for the Windows sound output: PCM WAV (8 or 16 bits, any
// rate, mono or stereo) as mono samples in [-1, 1] at the file's own rate.
#include <string>
#include <vector>

namespace win32 {

struct WavTone {
    int rate = 0;
    std::vector<float> samples;
};

// False when the file is missing or not a PCM WAV this reader takes.
bool ReadWavTone(const std::wstring& path, WavTone& tone);

}  // namespace win32
