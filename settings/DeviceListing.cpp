// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DeviceListing.h"

#include <mutex>
#include <thread>

namespace settings {

// Runs a device lister on a detached thread and lets the caller poll for the outcome without
// waiting. The thread and the DeviceListing each hold a reference to this block, so it outlives
// whichever ends first. The lister runs before the mutex is taken, so a slow one never blocks
// state() or devices().
struct DeviceListing::Shared {
    std::mutex mutex;
    bool done = false;  // guarded by mutex
    DeviceList list;    // guarded by mutex
};

DeviceListing::DeviceListing(DeviceLister lister, std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()), deadline_(std::chrono::steady_clock::now() + timeout)
{
    std::thread([shared = shared_, lister = std::move(lister)] {
        DeviceList list;
        try {
            list = lister();
        } catch (...) {
            // A lister that fails lists nothing; the dialog says so.
        }
        std::lock_guard lock(shared->mutex);
        shared->list = std::move(list);
        shared->done = true;
    }).detach();
}

DeviceListing::State DeviceListing::state() const
{
    std::lock_guard lock(shared_->mutex);
    // A result that is in counts even past the deadline, so a late list can still turn Failed into
    // Listed.
    if (shared_->done)
        return shared_->list ? State::Listed : State::Failed;
    return std::chrono::steady_clock::now() < deadline_ ? State::Listing : State::Failed;
}

std::vector<platform::OutputDevice> DeviceListing::devices() const
{
    std::lock_guard lock(shared_->mutex);
    if (shared_->done && shared_->list)
        return *shared_->list;
    return {};
}

}  // namespace settings
