// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A telephone number from outside the program (the command line, a tel: link,
// another copy of the program) turned into display text: only what the keypad
// could have typed ever reaches the display.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialer {

// Longer texts are refused before any decoding: no real number comes near it.
inline constexpr std::size_t kMaxTelText = 1024;

// "tel:" (any case, optional) followed by a number: percent-decoded, the
// visual separators - . ( ) and blanks dropped, parameters after ";" dropped,
// "#" entered as the keypad's "+", a-d shown in capitals, one leading "+"
// (the international prefix) dropped. Anything else, or nothing left: nullopt.
std::optional<std::string> TelNumber(std::string_view text);

// The text as an error message may echo it: control and non-ASCII bytes as
// \xNN, cut to about maxChars with "..." after it.
std::string PrintableExcerpt(std::string_view text, std::size_t maxChars = 48);

}  // namespace dialer
