// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys the radio around passes on a thread of its own, so a slow or hung rig
// never delays a tone or holds the window: keyed the lead-in before a pass's
// first tone, released the tail after its last tone has been heard (a pass
// that begins before then keeps it keyed), never longer than the time-out at
// a stretch, and released when this goes.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "radio/KeyedNote.h"
#include "radio/Keyer.h"
#include "radio/PttSettings.h"

namespace radio {

class Transmitter {
public:
    using Clock = std::chrono::steady_clock;

    // Told from the keying thread; a window hands them to its own thread.
    struct Events {
        std::function<void(bool keyed)> keyedChanged;
        // Keyed for the whole time-out: released, and the user is to be told.
        std::function<void()> timedOut;
    };

    // The keyer is opened on the keying thread at once.
    Transmitter(std::unique_ptr<Keyer> keyer, const PttSettings& settings, Events events = {});
    // Releases the radio (waiting up to a few seconds for a slow rig) and ends the thread.
    ~Transmitter();
    Transmitter(const Transmitter&) = delete;
    Transmitter& operator=(const Transmitter&) = delete;

    // A pass wants to sound: keys the radio, or keeps it keyed, and returns
    // once the lead-in has passed since it was keyed. `whileWaiting` is
    // called every few milliseconds meanwhile (a window keeps drawing).
    // Empty, or why the radio could not be keyed: the pass is not to sound.
    std::string keyForPass(const std::function<void()>& whileWaiting = {});
    // A tone of the pass will have been heard at `end`.
    void toneHeardUntil(Clock::time_point end);
    // The pass has played its last tone: released the tail after it is heard,
    // unless another pass begins first.
    void passEnded();
    // The same, where the caller knows better when its last tone is heard:
    // `heardBy` replaces what the tones said; and, given, `heard` is asked
    // from then on (on the keying thread) until the output says the tone was
    // heard, at most a second: the tail counts from that moment, so a sound
    // server that plays late on a starved machine is not cut off.
    void passEnded(Clock::time_point heardBy, std::function<bool()> heard = {});
    // Released now; the next pass keys again (the sound output failed).
    void releaseNow();
    // Waits until the radio is released (the tail of the last pass has
    // passed), at most `wait`; true if it is.
    bool waitUntilReleased(std::chrono::milliseconds wait);
    // Released now, and never keyed again: for an exit, a signal, a lost output.
    // Waits up to `wait` for the release to be done; true if it was.
    bool releaseForGood(std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

    bool keyed() const;
    // The time-out released the radio since the last keyForPass.
    bool timedOut() const;
    const PttSettings& settings() const { return settings_; }

private:
    void run();

    std::unique_ptr<Keyer> keyer_;
    const PttSettings settings_;
    Events events_;
    KeyedNote note_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool finished_ = false;
    bool wantKeyed_ = false;
    bool keyed_ = false;
    bool timedOut_ = false;
    int passes_ = 0;
    Clock::time_point keyedSince_{};   // the rig said it was keyed: the lead-in counts from here
    Clock::time_point timeOutFrom_{};  // it was asked to key: the time-out counts from here
    Clock::time_point heardUntil_{};
    std::optional<Clock::time_point> releaseAt_;
    std::function<bool()> heard_;      // asked before the release, until it says yes
    std::string failure_;              // why the last keying failed
    unsigned long long attempts_ = 0;  // keying attempts done, to tell a fresh failure
    std::thread thread_;
};

}  // namespace radio
