// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/CommandLineNumber.h"

#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"

namespace dialer {

// Gives one of three results: both fields empty for a blank argument, `number` set, or `refused`
// set when TelNumber finds nothing to dial.
CommandLineNumber ReadCommandLineNumber(std::string_view argument)
{
    if (argument.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos)
        return {};
    CommandLineNumber result;
    result.number = TelNumber(argument);
    if (!result.number)
        result.refused = PrintableExcerpt(argument);
    return result;
}

bool IsDisplayText(std::string_view text)
{
    // The length is checked first, so an overlong text is turned down before any key lookup.
    if (text.empty() || text.size() > kMaxTelText)
        return false;
    for (const char c : text)
        if (KeyForDisplay(c) == nullptr)
            return false;
    return true;
}

}  // namespace dialer
