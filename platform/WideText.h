// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: the system's calls take UTF-16, the core keeps UTF-8.
#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 gives an empty result, as does empty text.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace platform
