// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tone file for the Windows sound output, read through its wide path by the
// one WAV reader (platform/WavFile.h) and mixed down to mono samples in
// [-1, 1] at the file's own rate.
#include <string>
#include <vector>

namespace win32 {

struct WavTone {
    int rate = 0;
    std::vector<float> samples;
};

// False when the file is missing or not a WAV file the reader takes.
bool ReadWavTone(const std::wstring& path, WavTone& tone);

}  // namespace win32
