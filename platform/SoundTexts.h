// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every text the sound code tells the user, in English, in one place: the
// window shows "No sound output: " followed by one of the reasons.
namespace platform::soundtexts {

inline constexpr const char* kNoSoundOutput = "No sound output: ";
inline constexpr const char* kNoServerRunning = "no PulseAudio or PipeWire sound server is running";
inline constexpr const char* kPulseServiceNotRunning =
    "PipeWire is running, but its PulseAudio service (pipewire-pulse) is not";
inline constexpr const char* kServerDoesNotAnswer = "the sound server does not answer";
inline constexpr const char* kOutputLost = "the sound output was lost";
inline constexpr const char* kUnknownReason = "unknown reason";
// A chosen output device that is not there: told with the device's id.
inline constexpr const char* kDeviceMissing = "the chosen output device is not connected";

}  // namespace platform::soundtexts
