// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sixteen keys of the pad, written once: what the button says, what it puts
// in the display, the letter its sound file is stored under and its tone pair.
// Number entry, the editor's filter, the sound file names and the sound
// generator all read this table.
#include <array>
#include <string_view>

namespace dialer {

struct Key {
    char caption;      // on the keypad button
    char display;      // what the key puts in the display text
    char soundLetter;  // the sound file's name without ".wav"
    int lowHz;         // row tone
    int highHz;        // column tone
};

// Row by row, as the buttons SpeedButton1 to SpeedButton16 stand on the pad.
// "#" enters "+", which the display can draw; "*" and "+" would be awkward in
// file names, so their sounds are stored as H and K.
inline constexpr std::array<Key, 16> kKeypad{{
    {'1', '1', '1', 697, 1209},
    {'2', '2', '2', 697, 1336},
    {'3', '3', '3', 697, 1477},
    {'A', 'A', 'A', 697, 1633},
    {'4', '4', '4', 770, 1209},
    {'5', '5', '5', 770, 1336},
    {'6', '6', '6', 770, 1477},
    {'B', 'B', 'B', 770, 1633},
    {'7', '7', '7', 852, 1209},
    {'8', '8', '8', 852, 1336},
    {'9', '9', '9', 852, 1477},
    {'C', 'C', 'C', 852, 1633},
    {'*', '*', 'H', 941, 1209},
    {'0', '0', '0', 941, 1336},
    {'#', '+', 'K', 941, 1477},
    {'D', 'D', 'D', 941, 1633},
}};

// The key whose display character is c, or nullptr.
constexpr const Key* KeyForDisplay(char c)
{
    for (const Key& key : kKeypad)
        if (key.display == c)
            return &key;
    return nullptr;
}

// The key whose caption is c, or nullptr.
constexpr const Key* KeyForCaption(char c)
{
    for (const Key& key : kKeypad)
        if (key.caption == c)
            return &key;
    return nullptr;
}

constexpr char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The key that typing c enters: its display character, letters in either case.
constexpr const Key* KeyForTyped(char c)
{
    return KeyForDisplay(AsciiUpper(c));
}

}  // namespace dialer
