// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PulseDevices.h"

#include <pulse/pulseaudio.h>

#include <thread>

namespace platform {

namespace {

// Lists the sound server's sinks over a short-lived connection, blocking the caller until the list
// is complete or the deadline passes. The callbacks run on libpulse's own thread with the loop's
// lock held and fill a Listing that lives on the caller's stack, while waitUntil polls it under
// the same lock. That thread must therefore be stopped before ListPulseSinks returns.
struct Listing {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<OutputDevice> sinks;
    bool done = false;

    static void contextChanged(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<Listing*>(self)->loop, 0);
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto& listing = *static_cast<Listing*>(self);
        // The closing call carries no sink, only a nonzero eol; it is what ends the second wait.
        if (eol != 0) {
            listing.done = true;
            pa_threaded_mainloop_signal(listing.loop, 0);
            return;
        }
        if (info != nullptr && info->name != nullptr)
            listing.sinks.push_back({info->name, info->description != nullptr ? info->description : ""});
    }
};

// Waits (the loop's lock held) until `ready` or the deadline; false at the deadline.
template <class Ready>
bool waitUntil(pa_threaded_mainloop* loop, std::chrono::steady_clock::time_point deadline, Ready ready)
{
    // The condition is tested before the clock, so one that already holds succeeds even past the
    // deadline.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Looked at every few milliseconds: libpulse's own wait has no time limit.
        pa_threaded_mainloop_unlock(loop);
        // Sleeping with the lock held would keep libpulse's thread from running the callbacks that
        // make `ready` true.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

}  // namespace

std::optional<std::vector<OutputDevice>> ListPulseSinks(std::chrono::milliseconds timeout, bool* noServer)
{
    if (noServer != nullptr)
        *noServer = false;
    // One deadline covers both waits: of 500 ms, a connection that took 200 leaves 300 for the
    // list.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Listing listing;
    listing.loop = pa_threaded_mainloop_new();
    if (listing.loop == nullptr)
        return std::nullopt;
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(listing.loop), "Kalvoro device list");
    if (context == nullptr) {
        pa_threaded_mainloop_free(listing.loop);
        return std::nullopt;
    }
    pa_context_set_state_callback(context, &Listing::contextChanged, &listing);
    std::optional<std::vector<OutputDevice>> result;
    pa_threaded_mainloop_lock(listing.loop);
    const bool connecting = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    if (!connecting && noServer != nullptr) {
        const int error = pa_context_errno(context);
        *noServer = error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER || error == PA_ERR_NOENTITY;
    }
    if (connecting && pa_threaded_mainloop_start(listing.loop) >= 0) {
        // A failed or terminated context ends the wait as well, so a refused connection does not
        // use up the whole timeout; the state is read again below to tell the two apart.
        const bool ready = waitUntil(listing.loop, deadline, [&] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        if (noServer != nullptr && ready && pa_context_get_state(context) != PA_CONTEXT_READY) {
            const int error = pa_context_errno(context);
            *noServer = error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER || error == PA_ERR_NOENTITY;
        }
        if (ready && pa_context_get_state(context) == PA_CONTEXT_READY) {
            if (pa_operation* op = pa_context_get_sink_info_list(context, &Listing::sinkInfo, &listing)) {
                // At the deadline the sinks gathered so far are dropped and the result stays
                // nullopt; a finished list without sinks is an empty vector instead.
                if (waitUntil(listing.loop, deadline, [&] { return listing.done; }))
                    result = listing.sinks;
                // After a timeout the request may still be pending; cancelling it keeps sinkInfo
                // from being called for it again.
                pa_operation_cancel(op);
                pa_operation_unref(op);
            }
        }
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    // The lock must be released first, because stopping joins the loop's thread, which needs the
    // lock to finish.
    pa_threaded_mainloop_unlock(listing.loop);
    pa_threaded_mainloop_stop(listing.loop);
    pa_threaded_mainloop_free(listing.loop);
    return result;
}

}  // namespace platform
