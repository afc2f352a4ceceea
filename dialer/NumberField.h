// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item editor's number field, written once for both faces: which keys it
// takes and how long typing may make it. Whatever reaches the field (a typed
// key, a paste, a drop) goes through NumberFieldInsert, so a paste leaves what
// typing the same characters would have left.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialer {

// What typing may make the number; a longer number put in from the file is
// kept whole while the user only deletes from it.
inline constexpr std::size_t kNumberTypingLimit = 8;

// A character typing puts into the number field: a key's caption (0 to 9, A to
// D, "*", "#"). Lower-case letters are not: the field discards them.
bool IsNumberFieldCharacter(char c);

struct NumberFieldText {
    std::string text;
    std::size_t cursor;  // after what was put in
};

// The field after `inserted` has been typed, one character after the other,
// over text[start, start + length): the characters the field discards are
// left out, the selection goes with the first one kept, and typing stops at
// the limit. An empty `inserted` is a deletion and always allowed. nullopt
// when no character would have gone in: the field stays as it was.
std::optional<NumberFieldText> NumberFieldInsert(std::string_view text, std::size_t start, std::size_t length,
                                                 std::string_view inserted);

}  // namespace dialer
