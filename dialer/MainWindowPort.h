// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the number-entry and dial logic needs of the main window: its controls'
// captions and tags, the slider, a redraw, one round of message handling, closing,
// and the MEMORY command. The window implements it; tests use a fake.
#include <string>

namespace dialer {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // The display text: the caption of LED, single-byte characters.
    virtual std::string displayText() const = 0;
    virtual void setDisplayText(const std::string& text) = 0;

    // The direct-mode mark: lblDIR's caption and its Tag.
    virtual std::string dirCaption() const = 0;
    virtual void setDirCaption(const std::string& caption) = 0;
    virtual int dirTag() const = 0;
    virtual void setDirTag(int tag) = 0;

    // DelaySteps: the TrackBar position, 15 to 25.
    virtual int trackBarPosition() const = 0;
    // lblSpeed's caption.
    virtual void setSpeedCaption(const std::string& caption) = 0;

    // Ask the display to redraw itself.
    virtual void redrawDisplay() = 0;
    // Let the application handle the waiting messages once, then return.
    virtual void processMessages() = 0;
    // Close the main window, which ends the program.
    virtual void closeWindow() = 0;
    // The MEMORY command (SpeedButton18Click).
    virtual void runMemoryCommand() = 0;
};

}  // namespace dialer
