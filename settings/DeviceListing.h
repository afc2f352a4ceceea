// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output devices listed off the window's thread: a sound server that
// hangs, or a slow list, never holds the window. The listing thread owns what
// it touches, so a listing given up on may end whenever it does.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/OutputDevice.h"

namespace settings {

// The devices, or nullopt when they cannot be listed (no sound system).
using DeviceList = std::optional<std::vector<platform::OutputDevice>>;
using DeviceLister = std::function<DeviceList()>;

class DeviceListing {
public:
    enum class State { Listing, Listed, Failed };

    // Starts `lister` on a thread of its own; a list not there after `timeout` counts as failed.
    DeviceListing(DeviceLister lister, std::chrono::milliseconds timeout);

    // Listing while the thread runs within the time; Listed once it gave its
    // list; Failed when it gave none or took too long.
    State state() const;
    // The list once Listed; empty otherwise.
    std::vector<platform::OutputDevice> devices() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace settings
