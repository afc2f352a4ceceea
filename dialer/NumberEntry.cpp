// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/NumberEntry.h"

#include <optional>
#include <string>

#include "dialer/KeyCodes.h"
#include "dialer/Keypad.h"

namespace dialer {

NumberEntry::NumberEntry(MainWindowPort& window, DialSequence& dial) : window_(window), dial_(dial)
{}

void NumberEntry::SpeedButton1Click(std::size_t keyIndex)
{
    // The key's place on the pad decides, never its caption, so a translated or
    // restyled button still enters its own key ("#" enters "+").
    if (keyIndex < kKeypad.size())
        enter(kKeypad[keyIndex].display);
}

void NumberEntry::enter(char key)
{
    if (direct_)
        dial_.DialDirectKey(key);
    else
        dial_.setDisplayText(dial_.displayText() + key);
}

bool NumberEntry::FormKeyPress(char& key)
{
    // The changed character (a..d in capitals) is what passes on.
    if (const Key* pad = KeyForTyped(key)) {
        key = pad->display;
        enter(key);
    }
    return key == 'M' || key == 'm';
}

void NumberEntry::FormKeyDown(int key)
{
    if (key == vk::Escape)
        window_.closeWindow();
    if (key == vk::Return) {
        if (dial_.displayText().empty())
            dial_.setDisplayText(dial_.LastNumber);
        dial_.DialNumber();
    }
    if (key == vk::Delete)
        SpeedButton19Click();
}

void NumberEntry::SpeedButton17Click()
{
    if (dial_.displayText().empty())
        dial_.setDisplayText(dial_.LastNumber);
    // Show the number before the pass holds the thread.
    window_.redrawDisplay();
    window_.processMessages();
    dial_.DialNumber();
}

void NumberEntry::SpeedButton18Click()
{
    const std::optional<std::string> picked = window_.pickFromMemory();
    if (!picked)
        return;
    dial_.setDisplayText(*picked);
    if (!dial_.displayText().empty())
        dial_.DialNumber();
}

void NumberEntry::SpeedButton19Click()
{
    dial_.setDisplayText(std::string());
}

void NumberEntry::SpeedButton20Click()
{
    direct_ = !direct_;
    window_.showDirectMode(direct_);
}

void NumberEntry::TrackBarChange()
{
    window_.showSpeed(std::to_string(window_.delaySteps()) + "ms");
}

}  // namespace dialer
