#pragma once
// DialNumber: turns the display text into one played sound file per character,
// paced by the slider, then keeps the number for redial and empties the display.
#include <functional>
#include <string>
#include <utility>

#include "dialer/MainWindowPort.h"

namespace dialer {

// Starts playing a sound file and returns at once (a new sound cuts the old one).
using PlaySoundFn = std::function<void(const std::string& path)>;
// Holds the thread for steps x 10 ms.
using PauseFn = std::function<void(int steps)>;
// Told when a pass begins, before its first tone (e.g. to say there is no sound).
using PassBeginsFn = std::function<void()>;

class DialSequence {
public:
    // pause defaults to the real Pause; tests pass a recorder.
    DialSequence(MainWindowPort& window, PlaySoundFn play, std::string programDir,
                 PauseFn pause = {});

    void DialNumber();

    void setPassBegins(PassBeginsFn passBegins) { passBegins_ = std::move(passBegins); }

    // The redial buffer: empty at start, overwritten at the end of every pass.
    std::string LastNumber;

private:
    MainWindowPort& window_;
    PlaySoundFn play_;
    std::string programDir_;
    PauseFn pause_;
    PassBeginsFn passBegins_;
};

}  // namespace dialer
