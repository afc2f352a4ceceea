// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a second start of the program asks of the running one, one short line:
// "show" (raise the window) or "dial <number>" (put the number in its display).
// The line comes from outside the running program, so it is read strictly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dialer/TelNumber.h"

namespace instance {

struct Request {
    enum class Kind { Show, Dial };
    Kind kind = Kind::Show;
    std::string number;  // display text, for Dial only

    bool operator==(const Request&) const = default;
};

// "dial ", the longest number and the newline: a sender that says more is dropped.
inline constexpr std::size_t kMaxRequestBytes = 5 + dialer::kMaxTelText + 1;

// The request as it travels, with its closing newline.
std::string FormatRequest(const Request& request);

// One line without its newline. A number must be display text the keypad can
// type, 1 to kMaxTelText characters; anything else is nullopt.
std::optional<Request> ParseRequest(std::string_view line);

}  // namespace instance
