// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/NumberField.h"

#include <algorithm>

#include "dialer/Keypad.h"

namespace dialer {

bool IsNumberFieldCharacter(char c)
{
    return c != 0 && KeyForCaption(c) != nullptr;
}

std::optional<NumberFieldText> NumberFieldInsert(std::string_view text, std::size_t start, std::size_t length,
                                                 std::string_view inserted)
{
    start = std::min(start, text.size());
    length = std::min(length, text.size() - start);
    std::string kept;
    for (const char c : inserted)
        if (IsNumberFieldCharacter(c))
            kept += c;
    if (!inserted.empty() && kept.empty())
        return std::nullopt;
    const std::size_t remaining = text.size() - length;
    if (!kept.empty()) {
        // Each key is refused once the field holds the limit; a longer stored
        // number takes none, not even over a selection.
        if (remaining >= kNumberTypingLimit)
            return std::nullopt;
        kept.resize(std::min(kept.size(), kNumberTypingLimit - remaining));
    }
    std::string result(text.substr(0, start));
    result += kept;
    result += text.substr(start + length);
    return NumberFieldText{std::move(result), start + kept.size()};
}

}  // namespace dialer
