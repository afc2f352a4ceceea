// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows sound output: one shared-mode WASAPI stream, fed by a thread of
// its own. A tone is written whole into the stream's buffer as soon as it is
// asked for, a fixed lead ahead of what is playing, so no hold of ours, short
// of the tone's own length plus the lead, can split it; the rest of the time
// the stream is kept a lead ahead with silence. Tones asked for soon after
// another keep their calls' spacing exactly, counted in samples from where the
// other started, and never start closer than that. After a few seconds of
// silence the stream stops, so an idle window wakes nobody.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/OutageNotice.h"
#include "win32/WavTone.h"

namespace win32 {

class WasapiSound {
public:
    WasapiSound();
    ~WasapiSound();
    WasapiSound(const WasapiSound&) = delete;
    WasapiSound& operator=(const WasapiSound&) = delete;

    // Starts the tone in the file and returns at once; a file that cannot be
    // read plays nothing.
    void play(const std::string& path);

    // At the start of a dial pass: the reason there is no sound output, once
    // until sound has worked again; empty otherwise.
    std::string beginPass();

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

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    // Set by the worker: why the output could not be opened; empty when it works.
    std::string problem_;
    bool opened_ = false;
    platform::OutageNotice notice_;
    std::map<std::string, std::shared_ptr<const WavTone>> cache_;
    std::thread worker_;
};

}  // namespace win32
