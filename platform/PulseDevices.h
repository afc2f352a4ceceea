// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sinks of the desktop's sound server (PulseAudio, or PipeWire's pulse
// layer), asked for on a connection of their own.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutputDevice.h"

namespace platform {

// Every sink by its name and description (monitors are sources, so not
// among them); nullopt when no server answers within `timeout`, with
// `noServer` (when given) set where none listens at all.
std::optional<std::vector<OutputDevice>> ListPulseSinks(std::chrono::milliseconds timeout, bool* noServer = nullptr);

}  // namespace platform
