// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command-line value read as a whole number in a range: plain digits only
// (no sign, no spaces), at most `maxDigits` of them.
#include <optional>
#include <string_view>

namespace dialer {

inline std::optional<int> WholeNumberIn(std::string_view text, int low, int high, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace dialer
