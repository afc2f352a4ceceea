// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows sound output: one shared-mode WASAPI stream, fed by a thread of
// its own that the stream's event wakes. Tones are placed on the same tone
// timeline as the Linux output: a fixed lead ahead of what is playing, or
// chained to the tone before at exactly their calls' spacing, coming back
// towards their calls after a late one. Each is written whole into the
// stream's buffer as soon as it is asked for, so no hold of ours, short of the
// tone's own length plus the lead, can split it; the rest of the time the
// stream is kept ahead with silence. After a few seconds of silence the stream
// stops and the thread waits for the next tone alone, so an idle window wakes
// nobody. A device that goes away (unplugged, the default changed, the sound
// service restarted) is told once and opened afresh for the next tone.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/OutageNotice.h"
#include "win32/WavTone.h"

namespace win32 {

class WasapiSound {
public:
    // On the render endpoint of that id, or the default one when empty or not there now.
    explicit WasapiSound(std::string deviceId = {});
    ~WasapiSound();
    WasapiSound(const WasapiSound&) = delete;
    WasapiSound& operator=(const WasapiSound&) = delete;

    // Starts the tone in the file and returns at once; a file that cannot be
    // read plays nothing.
    void play(const std::string& path);

    // At the start of a dial pass: the reason there is no sound output, once
    // until sound has worked again; empty otherwise.
    std::string beginPass();
    // The chosen endpoint's id, once, when the tones go to the default because it is not there.
    std::optional<std::string> takeDeviceNotice();

    // The worker's thread, for the stall test under Wine: the test holds our
    // own threads alone (SuspendThread), because stopping the whole process
    // would also stop Wine's sound thread inside it and measure Wine, not us.
    std::thread::native_handle_type workerThread() { return worker_.native_handle(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Request {
        std::shared_ptr<const WavTone> tone;
        Clock::time_point calledAt;
    };

    void run();
    std::shared_ptr<const WavTone> load(const std::string& path);

    // Takes what play() asked for; true when stopping.
    bool takeRequests(std::deque<Request>& into);

    std::mutex mutex_;
    std::condition_variable attempted_;  // the worker has tried to open the output
    std::deque<Request> requests_;
    bool stopping_ = false;
    // Set by play() and the destructor: the worker waits on it with the stream's event.
    void* requestEvent_ = nullptr;
    // Set by the worker: why the output could not be opened, or was lost;
    // empty when it works.
    std::string problem_;
    bool opened_ = false;
    bool tried_ = false;  // the worker has tried to open the output at least once
    platform::OutageNotice notice_;
    bool reopenAsked_ = false;  // a pass asked the worker to try a lost output again
    bool checkAsked_ = false;   // a pass asked the worker whether the output still works
    const std::string deviceId_;
    std::optional<std::string> missingDevice_;  // guarded by mutex_
    std::thread worker_;
};

}  // namespace win32
