// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's handlers for the keypad, the keyboard, RE/DIAL, CLEAR,
// DIRECT and the delay slider, written against MainWindowPort.
#include <string>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"

namespace dialer {

class NumberEntry {
public:
    NumberEntry(MainWindowPort& window, DialSequence& dial);

    // A keypad button was clicked; caption is the button's caption.
    void SpeedButton1Click(const std::string& caption);
    // A character was typed; the handler may change it (a..d become upper case).
    void FormKeyPress(char& key);
    // A key went down; key is the virtual key code (see KeyCodes.h).
    void FormKeyDown(int key);
    void SpeedButton17Click();  // RE/DIAL
    void SpeedButton19Click();  // CLEAR
    void SpeedButton20Click();  // DIRECT
    void TrackBarChange();

private:
    // Adds a key to the display; in direct mode it is dialed at once.
    void enter(char key);

    MainWindowPort& window_;
    DialSequence& dial_;
};

}  // namespace dialer
