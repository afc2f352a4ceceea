// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a tone file into interleaved floats in the layout the output plays.
#include <string>
#include <vector>

namespace platform {

// The file as it is now, converted to `rate` and `channels`; anything that
// cannot be read (missing, not a WAV file ParseWav takes, a layout SDL cannot
// convert to) is an empty tone, which plays as silence.
std::vector<float> ReadToneFile(const std::string& path, int rate, int channels);

}  // namespace platform
