// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user may set, one struct per page of the Settings dialog and per
// section of the settings file. A new page adds its struct here and its
// fields to the table in SettingsFile.cpp.
#include <string>

namespace settings {

struct SoundSettings {
    // The output device's id as its sound system names it (a PulseAudio or
    // PipeWire sink's name, a WASAPI endpoint's id, an ALSA device's name);
    // empty for the system's default, which follows the system's changes.
    std::string outputDevice;

    friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};

struct Settings {
    SoundSettings sound;

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace settings
