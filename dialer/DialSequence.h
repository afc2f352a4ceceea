#pragma once
// DialNumber: turns the display text into one played sound file per character,
// paced by the slider, then keeps the number for redial and empties the display.
#include <functional>
#include <string>

#include "dialer/MainWindowPort.h"

namespace dialer {

// Starts playing a sound file and returns at once (a new sound cuts the old one).
using PlaySoundFn = std::function<void(const std::string& path)>;
// Holds the thread for steps x 10 ms.
using PauseFn = std::function<void(int steps)>;

class DialSequence {
public:
    // pause defaults to the real Pause; tests pass a recorder.
    DialSequence(MainWindowPort& window, PlaySoundFn play, std::string programDir,
                 PauseFn pause = {});

    void DialNumber();

    // How many passes are under way: more than one when a pass was started from
    // inside another. A number handed in from outside waits while this is not 0.
    int passesRunning() const { return passesRunning_; }

    // The redial buffer: empty at start, overwritten at the end of every pass.
    std::string LastNumber;

private:
    MainWindowPort& window_;
    PlaySoundFn play_;
    std::string programDir_;
    PauseFn pause_;
    int passesRunning_ = 0;
};

}  // namespace dialer
