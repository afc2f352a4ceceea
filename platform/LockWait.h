// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a lock another process may hold for ever, without waiting for ever.
// The blocking call runs on a thread of its own, so the kernel still hands the
// lock to the waiters in turn (a waiter that polled could be passed over by
// busier ones for good), while the caller waits for it at most a given time,
// calling back now and then so that a window can keep drawing itself.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

enum class LockWait { Taken, TimedOut, Failed };

// `take(owned)` blocks until the lock of `owned` (an open file: movable, closed
// when destroyed or replaced by a default one) is had, true, or cannot be, false.
// The thread owns the file while it waits and hands it back once it is taken.
// When the time runs out first, the file stays with the thread, which closes
// it, letting the lock go, whenever `take` returns.
template <class Owned, class Take>
LockWait TakeLockWithin(Owned& owned, Take take, std::chrono::milliseconds limit,
                        const std::function<void()>& whileWaiting)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        Owned owned;
        bool done = false;
        bool taken = false;
        bool abandoned = false;
    };
    constexpr std::chrono::milliseconds kCallbackStep{20};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto shared = std::make_shared<Shared>();
    shared->owned = std::move(owned);
    try {
        std::thread([shared, take]() mutable {
            const bool taken = take(shared->owned);
            const std::lock_guard<std::mutex> hold(shared->mutex);
            shared->done = true;
            shared->taken = taken;
            if (shared->abandoned)
                shared->owned = Owned();
            shared->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        owned = std::move(shared->owned);
        return LockWait::Failed;
    }
    std::unique_lock<std::mutex> hold(shared->mutex);
    for (;;) {
        if (shared->done) {
            owned = std::move(shared->owned);
            return shared->taken ? LockWait::Taken : LockWait::Failed;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            shared->abandoned = true;
            return LockWait::TimedOut;
        }
        shared->ended.wait_until(hold, std::min(deadline, now + kCallbackStep));
        if (!shared->done && whileWaiting) {
            hold.unlock();
            whileWaiting();
            hold.lock();
        }
    }
}

}  // namespace platform
