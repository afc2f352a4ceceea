// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the request line a second start sends the running copy. The
// input is the line as the running copy reads it, up to its newline. Only
// "show" and "dial " with a number the keypad could have typed are taken, and
// what is taken is exactly what a start would have sent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/InstanceRequest.h"
#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "request rule broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    const std::optional<instance::Request> request = instance::ParseRequest(line);
    if (!request)
        return 0;
    Check(instance::FormatRequest(*request) == std::string(line) + "\n", "taken line is not what a start sends");
    Check(line.size() + 1 <= instance::kMaxRequestBytes, "taken line longer than the running copy reads");
    if (request->kind == instance::Request::Kind::Show) {
        Check(request->number.empty(), "show with a number");
        return 0;
    }
    Check(!request->number.empty() && request->number.size() <= dialer::kMaxTelText, "number length out of bounds");
    for (const char c : request->number)
        Check(dialer::KeyForDisplay(c) != nullptr, "a character the keypad cannot type");
    return 0;
}
