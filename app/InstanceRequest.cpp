// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceRequest.h"

#include "dialer/CommandLineNumber.h"

namespace instance {

namespace {
constexpr std::string_view kShow = "show";
// The space is part of the prefix, so "dial555" is refused. These 5 characters are the 5 in
// kMaxRequestBytes; change both together.
constexpr std::string_view kDial = "dial ";
}  // namespace

std::string FormatRequest(const Request& request)
{
    if (request.kind == Request::Kind::Show)
        return std::string(kShow) + "\n";
    return std::string(kDial) + request.number + "\n";
}

std::optional<Request> ParseRequest(std::string_view line)
{
    if (line == kShow)
        return Request{};
    // substr stops at the end of a shorter line, so an empty one merely compares unequal.
    if (line.substr(0, kDial.size()) != kDial)
        return std::nullopt;
    const std::string_view number = line.substr(kDial.size());
    if (!dialer::IsDisplayText(number))
        return std::nullopt;
    return Request{Request::Kind::Dial, std::string(number)};
}

}  // namespace instance
