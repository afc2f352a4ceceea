// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the dialer asks of the window it runs in. The dialer holds the number,
// direct mode and the redial buffer; the window only shows them when told,
// and supplies the delay, a redraw, one round of message handling, the
// Memory dialog and closing.
// The window implements it; tests use a fake.
#include <optional>
#include <string>

namespace dialer {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // Show the display text (single-byte characters) in the LED display.
    virtual void showDisplay(const std::string& text) = 0;
    // Show whether direct mode is on (the DIR mark).
    virtual void showDirectMode(bool on) = 0;
    // Show the delay label's text.
    virtual void showSpeed(const std::string& caption) = 0;

    // DelaySteps: the slider's position, 15 to 25, read when a pause begins.
    virtual int delaySteps() const = 0;
    // Redraw the display now, before a pass holds the thread.
    virtual void redrawDisplay() = 0;
    // Let the application handle the waiting messages once, then return.
    virtual void processMessages() = 0;
    // Show the Memory dialog: the picked entry's number, none on Cancel.
    virtual std::optional<std::string> pickFromMemory() = 0;
    // Close the main window, which ends the program.
    virtual void closeWindow() = 0;
};

}  // namespace dialer
