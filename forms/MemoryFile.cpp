/*
 * Keeps names and their numbers as the keys and values of one section. Each function builds its
 * own ProfileFile from the path, so the calls share no state.
 */
#include "forms/MemoryFile.h"

#include "platform/ProfileFile.h"

namespace {
constexpr const char* kSection = "Memory";
// The old lookup's buffer held 1024 characters with the closing zero.
constexpr std::size_t kMaxNumberLength = 1023;
}  // namespace

void ListNames(const std::string& path, std::vector<std::string>& list) {
    const platform::ProfileFile MemoryFile(path);
    list = MemoryFile.readSectionNames(kSection);
}

std::string LookUpNumber(const std::string& path, const std::string& name) {
    const platform::ProfileFile MemoryFile(path);
    // With the empty default, an absent name looks like one stored without a number.
    return MemoryFile.readString(kSection, name, "", kMaxNumberLength);
}

void StoreEntry(const std::string& path, const std::string& name, const std::string& number) {
    platform::ProfileFile MemoryFile(path);
    MemoryFile.writeString(kSection, name, number);
}
