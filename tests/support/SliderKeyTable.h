// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The delay slider's keys, one table for both faces: a horizontal trackbar
// moves down with Left and Up, up with Right and Down, down with Page Up and
// up with Page Down, each by two, and stops at 15 and 25.

namespace testsupport {

enum class SliderKey { Left, Right, Up, Down, PageUp, PageDown };

struct SliderKeyRow {
    const char* what;
    SliderKey key;
    int presses;  // from the start position, 18
    int position;
};

inline constexpr SliderKeyRow kSliderKeyRows[] = {
    {"Up", SliderKey::Up, 1, 16},
    {"Left", SliderKey::Left, 1, 16},
    {"Page Up", SliderKey::PageUp, 1, 16},
    {"Down", SliderKey::Down, 1, 20},
    {"Right", SliderKey::Right, 1, 20},
    {"Page Down", SliderKey::PageDown, 1, 20},
    {"Right three times", SliderKey::Right, 3, 24},
    {"Right once more", SliderKey::Right, 4, 25},
    {"Page Down to the end", SliderKey::PageDown, 5, 25},
    {"Up to the start", SliderKey::Up, 3, 15},
    {"Page Up to the start", SliderKey::PageUp, 4, 15},
};

}  // namespace testsupport
