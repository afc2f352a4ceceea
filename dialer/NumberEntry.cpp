// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/NumberEntry.h"

#include "dialer/KeyCodes.h"
#include "dialer/Keypad.h"

namespace dialer {

NumberEntry::NumberEntry(MainWindowPort& window, DialSequence& dial) : window_(window), dial_(dial)
{}

void NumberEntry::SpeedButton1Click(const std::string& caption)
{
    // A button without a caption has no character to add.
    if (caption.empty())
        return;
    char key = caption.front();
    // The keypad's "#" enters "+", which the display can draw.
    if (const Key* pad = KeyForCaption(key))
        key = pad->display;
    enter(key);
}

void NumberEntry::enter(char key)
{
    if (window_.dirTag() == 1)
        dial_.DialDirectKey(key);
    else
        window_.setDisplayText(window_.displayText() + key);
}

void NumberEntry::FormKeyPress(char& key)
{
    // The changed character (a..d in capitals) is what passes on.
    if (const Key* pad = KeyForTyped(key)) {
        key = pad->display;
        enter(key);
    }
    if (key == 'M' || key == 'm')
        window_.runMemoryCommand();
}

void NumberEntry::FormKeyDown(int key)
{
    if (key == vk::Escape)
        window_.closeWindow();
    if (key == vk::Return) {
        if (window_.displayText().empty())
            window_.setDisplayText(dial_.LastNumber);
        dial_.DialNumber();
    }
    if (key == vk::Delete)
        SpeedButton19Click();
}

void NumberEntry::SpeedButton17Click()
{
    if (window_.displayText().empty())
        window_.setDisplayText(dial_.LastNumber);
    // Show the number before the pass holds the thread.
    window_.redrawDisplay();
    window_.processMessages();
    dial_.DialNumber();
}

void NumberEntry::SpeedButton19Click()
{
    window_.setDisplayText(std::string());
}

void NumberEntry::SpeedButton20Click()
{
    // The caption decides; the Tag is what the other handlers look at.
    if (window_.dirCaption().empty()) {
        window_.setDirCaption("DIR");
        window_.setDirTag(1);
    } else {
        window_.setDirCaption(std::string());
        window_.setDirTag(0);
    }
}

void NumberEntry::TrackBarChange()
{
    window_.setSpeedCaption(std::to_string(window_.trackBarPosition()) + "ms");
}

}  // namespace dialer
