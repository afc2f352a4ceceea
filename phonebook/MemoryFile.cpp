// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/MemoryFile.h"

#include <string_view>

#include "platform/ProfileFile.h"

namespace phonebook {

namespace {
// Reads and changes the name=number entries of one section through a ProfileFile built anew in
// each call; look-up and removal trim the name first, storing passes it on as given.
constexpr const char* kSection = "Memory";
// The old lookup's buffer held 1024 characters with the closing zero.
constexpr std::size_t kMaxNumberLength = 1023;

// The result is a view into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    // Text of blanks alone ends here, as substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    // For " Bob\t" first is 1 and the last non-blank is 3, so 3 - 1 + 1 = 3 characters remain.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}
}  // namespace

void ListNames(const std::string& path, std::vector<std::string>& list)
{
    const platform::ProfileFile MemoryFile(path);
    // Assigned, not appended: names the list held before are dropped.
    list = MemoryFile.readSectionNames(kSection);
}

std::string LookUpNumber(const std::string& path, const std::string& name)
{
    const platform::ProfileFile MemoryFile(path);
    return MemoryFile.readString(kSection, TrimBlanks(name), "", kMaxNumberLength);
}

void StoreEntry(const std::string& path, const std::string& name, const std::string& number)
{
    platform::ProfileFile MemoryFile(path);
    MemoryFile.writeString(kSection, name, number);
}

bool RemoveEntry(const std::string& path, const std::string& name)
{
    platform::ProfileFile MemoryFile(path);
    return MemoryFile.deleteEntry(kSection, TrimBlanks(name));
}

}  // namespace phonebook
