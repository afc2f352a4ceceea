// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The WASAPI render endpoints that are active now, by their ids (what the
// settings file keeps and --device takes) and their friendly names.
#include <optional>
#include <vector>

#include "platform/OutputDevice.h"

namespace win32 {

// nullopt when the device list cannot be had. Initialises COM on the calling
// thread for itself, so any thread may ask.
std::optional<std::vector<platform::OutputDevice>> ListWasapiDevices();

}  // namespace win32
