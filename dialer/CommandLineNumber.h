// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The NUMBER of the command line, read once for both front ends: the window
// (this start's or one already running) is given the display text read here,
// never the argument itself, so nothing reads a number twice.
#include <optional>
#include <string>
#include <string_view>

namespace dialer {

struct CommandLineNumber {
    // The display text to start with; none when no number was given or it
    // cannot be dialed.
    std::optional<std::string> number;
    // When the argument is no number to dial: what of it the error message
    // "Not a number to dial: %1" may echo. Empty otherwise.
    std::string refused;
};

// An argument that is empty or only blanks, as some launchers pass for a
// missing number, asks for nothing; anything else is read by TelNumber.
CommandLineNumber ReadCommandLineNumber(std::string_view argument);

// Whether text is display text the keypad can type, 1 to kMaxTelText
// characters: what a running window takes from another copy of the program.
bool IsDisplayText(std::string_view text);

}  // namespace dialer
