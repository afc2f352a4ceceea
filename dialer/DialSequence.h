// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DialNumber: turns the display text into one played sound file per character,
// paced by the slider, then keeps the number for redial and empties the display.
// It holds the display text; the window shows it when told.
#include <deque>
#include <functional>
#include <optional>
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
// Makes the way out ready before a pass's first tone (keys the radio); false:
// it is not, and the pass makes no sound.
using PassKeysFn = std::function<bool()>;
// Told when a pass has played its last tone (the radio is released after it).
using PassEndsFn = std::function<void()>;

class DialSequence {
public:
    // pause defaults to the real Pause; tests pass a recorder. A sound file in
    // userSoundDir (with its separator; empty for none) is played in place of
    // the program's own.
    DialSequence(MainWindowPort& window, PlaySoundFn play, std::string programDir, PauseFn pause = {},
                 std::string userSoundDir = {});

    void DialNumber();

    // The number being entered: what is shown is what is dialed.
    const std::string& displayText() const { return display_; }
    // Replaces the display text and has the window show it.
    void setDisplayText(std::string text);

    // A number handed in from outside while the window runs (another start
    // of the program): shown now, or, while a pass runs, once the last pass
    // and the direct keys waiting behind it have ended, so a pass never dials
    // a text that changed under it. A newer one replaces one still waiting.
    void handOver(std::string text);
    // Whether a handed-over number waits for a pass to end.
    bool handOverWaiting() const { return handedOver_.has_value(); }

    // Direct mode: the key is added to the display and dialed at once. A key
    // that arrives while a pass runs waits and is dialed as its own pass when
    // the running one has ended, so every key sounds once, in the order typed.
    void DialDirectKey(char displayChar);

    // How many passes are under way: more than one when a pass was started
    // from inside another. A number handed in from outside waits while this is not 0.
    int passesRunning() const { return depth_; }
    bool running() const { return depth_ > 0; }
    void setPassBegins(PassBeginsFn passBegins) { passBegins_ = std::move(passBegins); }
    void setTransmit(PassKeysFn keys, PassEndsFn ends)
    {
        passKeys_ = std::move(keys);
        passEnds_ = std::move(ends);
    }

    // The redial buffer: empty at start, overwritten at the end of every pass.
    std::string LastNumber;

private:
    MainWindowPort& window_;
    PlaySoundFn play_;
    std::string soundPath(char displayChar) const;
    // Shows the handed-over number once no pass runs and no direct key waits.
    void placeHandedOver();

    std::string display_;
    std::string programDir_;
    std::string userSoundDir_;
    PauseFn pause_;
    int depth_ = 0;
    std::deque<char> waitingKeys_;
    PassBeginsFn passBegins_;
    std::optional<std::string> handedOver_;
    PassKeysFn passKeys_;
    PassEndsFn passEnds_;
};

}  // namespace dialer
