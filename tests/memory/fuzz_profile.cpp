// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the profile-file reader and writer. The input is two length
// bytes, a name, a value and then the file's bytes. Whatever the file holds, a
// store must read back as stored, keep every other entry as the reader sees it,
// touch no other line, and a second identical store must change nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileFile.h"

namespace {

namespace profile = platform::profile;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "profile file rule broken: %s\n", what);
        std::abort();
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// What the reader gives back for a stored value: trimmed, one matching pair of
// quotes taken off.
std::string ReadBackOf(std::string_view value)
{
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string_view Take(std::string_view& in, std::size_t n)
{
    n = std::min(n, in.size());
    const std::string_view part = in.substr(0, n);
    in.remove_prefix(n);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto nameLength = static_cast<std::uint8_t>(in[0]) % 24u;
    const bool missingFile = static_cast<std::uint8_t>(in[1]) >= 0xF0;
    const auto valueLength = static_cast<std::uint8_t>(in[1]) % 24u;
    in.remove_prefix(2);
    const std::string_view name = Take(in, nameLength);
    const std::string_view value = Take(in, valueLength);
    const std::string_view text = in;
    constexpr std::string_view kSection = "Memory";

    // Reading: every listed name is a real, findable entry name.
    const std::vector<std::string> names = profile::sectionNames(text, kSection);
    for (const std::string& n : names) {
        Check(!n.empty(), "empty name listed");
        Check(Trim(n) == n, "listed name not trimmed");
        Check(n.find('=') == std::string::npos, "listed name holds =");
        Check(n.front() != ';', "comment listed");
        Check(!HasLineBreak(n), "listed name holds a line break");
        Check(profile::findValue(text, kSection, n).has_value(), "listed name not found");
    }

    std::string stored;
    try {
        stored = profile::storableName(name);
    } catch (const std::runtime_error&) {
        const std::string_view t = Trim(name);
        Check(t.empty() || t.find('=') != std::string_view::npos || t.front() == '[' || t.front() == ';' ||
                  HasLineBreak(t),
              "a storable name refused");
        return 0;
    }
    Check(stored == Trim(name), "stored name is not the trimmed name");
    try {
        profile::checkStorableValue(value);
    } catch (const std::runtime_error&) {
        Check(HasLineBreak(value), "a storable value refused");
        return 0;
    }

    const std::optional<std::string> before =
        missingFile ? std::nullopt : std::optional<std::string>(std::string(text));
    const std::vector<std::string> namesBefore = before ? names : std::vector<std::string>{};
    const std::string after = profile::withValue(before, kSection, stored, value);

    // The stored value reads back.
    const auto found = profile::findValue(after, kSection, stored);
    Check(found.has_value() && *found == ReadBackOf(value), "stored value does not read back");

    // The list gains the name only when it is new; nothing else changes.
    bool existed = false;
    for (const std::string& n : namesBefore)
        existed = existed || SameName(n, stored);
    std::vector<std::string> expected = namesBefore;
    if (!existed)
        expected.push_back(stored);
    Check(profile::sectionNames(after, kSection) == expected, "list changed beyond the stored name");
    for (const std::string& n : namesBefore)
        if (!SameName(n, stored))
            Check(profile::findValue(after, kSection, n) == profile::findValue(text, kSection, n),
                  "another entry's value changed");
    if (before)
        Check(profile::sectionNames(after, "Other") == profile::sectionNames(text, "Other"), "another section changed");

    // One contiguous change, inside one line.
    if (before) {
        const std::string_view a = after;
        std::size_t prefix = 0;
        while (prefix < text.size() && prefix < a.size() && text[prefix] == a[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < text.size() - prefix && suffix < a.size() - prefix &&
               text[text.size() - 1 - suffix] == a[a.size() - 1 - suffix])
            ++suffix;
        Check(!HasLineBreak(text.substr(prefix, text.size() - prefix - suffix)), "a line of the file was lost");
    } else {
        Check(after == "[Memory]\r\n" + stored + "=" + std::string(value) + "\r\n", "new file is not as written");
    }

    // Storing the same again changes nothing (a trimmed value is written as it stands).
    if (Trim(value) == value)
        Check(profile::withValue(after, kSection, stored, value) == after, "a repeated store changed the file");
    return 0;
}
