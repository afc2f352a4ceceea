// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's handlers for the keypad, the keyboard, RE/DIAL, CLEAR,
// DIRECT and the delay slider. Direct mode is held here, the display text and
// the redial buffer by the dial sequence; the window is told what to show.
#include <cstddef>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"

namespace dialer {

class NumberEntry {
public:
    NumberEntry(MainWindowPort& window, DialSequence& dial);

    // The keypad key at keyIndex of kKeypad was clicked; an index outside the
    // pad adds nothing.
    void SpeedButton1Click(std::size_t keyIndex);
    // A character was typed; the handler may change it (a..d become upper case).
    // True when the character asks for the MEMORY command, which the window
    // then runs through SpeedButton18Click.
    [[nodiscard]] bool FormKeyPress(char& key);
    // A key went down; key is the virtual key code (see KeyCodes.h).
    void FormKeyDown(int key);
    void SpeedButton17Click();  // RE/DIAL
    // MEMORY: a pick replaces the display and is dialed at once unless it is
    // empty; Cancel leaves the display as it was.
    void SpeedButton18Click();
    void SpeedButton19Click();  // CLEAR
    void SpeedButton20Click();  // DIRECT
    void TrackBarChange();

    bool directMode() const { return direct_; }

private:
    // Adds a key to the display; in direct mode it is dialed at once.
    void enter(char key);

    MainWindowPort& window_;
    DialSequence& dial_;
    bool direct_ = false;
};

}  // namespace dialer
