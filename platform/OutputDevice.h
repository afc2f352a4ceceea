// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An output device as a sound system lists it: the id it is opened by and
// stored as, and the description people know it by.
#include <string>

namespace platform {

struct OutputDevice {
    std::string id;           // a PulseAudio/PipeWire sink's name, a WASAPI endpoint's id, an ALSA device's name
    std::string description;  // "Built-in Audio Analog Stereo", "USB Audio CODEC", ...

    friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
};

}  // namespace platform
