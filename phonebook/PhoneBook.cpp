// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/PhoneBook.h"

#include <optional>
#include <string_view>
#include <utility>

#include "phonebook/TextEncoding.h"
#include "platform/FileLayer.h"
#include "platform/UserMessage.h"

namespace phonebook {

namespace {

// Serves the phone book in two layers over ProfileFile: one works on the file's raw bytes, the
// other on StoredText pairs for the dialogs and mostly calls the first. No entries are kept
// between calls, since a fresh ProfileFile is built for every operation. Changes take the route
// that makes the folder first, reads do not. A StoredText got from names() carries the bytes that
// find its line again, so hand it back unaltered.
constexpr const char* kSection = "Memory";
// The old lookup's buffer held 1024 characters with the closing zero.
constexpr std::size_t kMaxNumberLength = 1023;

std::string_view TrimBlanks(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // For " Jan\t" first is 1 and the last kept index 3, so the length is 3 - 1 + 1 = 3.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

StoredText Shown(std::string bytes)
{
    // Decoded before the move below, which leaves bytes unspecified.
    std::string shown = ShownText(bytes);
    return {std::move(bytes), std::move(shown)};
}

}  // namespace

PhoneBook::PhoneBook(MemoryFileLocation location, std::function<void()> whileWaiting)
    : location_(std::move(location)), whileWaiting_(std::move(whileWaiting))
{}

platform::ProfileFile PhoneBook::file() const
{
    return platform::ProfileFile(location_.path, location_.shippedPath, whileWaiting_);
}

platform::ProfileFile PhoneBook::fileToChange() const
{
    // The user's own folder is made on the first change, private to them.
    if (!location_.shippedPath.empty()) {
        // A non-empty shippedPath marks a book in the user's folder; a portable one lies beside
        // the program, whose folder already exists.
        const std::string folder = platform::FolderOf(location_.path);
        if (!platform::MakePrivateFolder(folder))
            throw platform::UserError(platform::MessageId::UnableToWriteTo, {folder});
    }
    return file();
}

void PhoneBook::ListNames(std::vector<std::string>& list) const
{
    list = file().readSectionNames(kSection);
}

std::string PhoneBook::LookUpNumber(const std::string& name) const
{
    return file().readString(kSection, TrimBlanks(name), "", kMaxNumberLength);
}

void PhoneBook::StoreEntry(const std::string& name, const std::string& number) const
{
    fileToChange().writeString(kSection, name, number);
}

bool PhoneBook::RemoveEntry(const std::string& name) const
{
    return fileToChange().deleteEntry(kSection, TrimBlanks(name));
}

std::vector<StoredText> PhoneBook::names() const
{
    std::vector<std::string> list;
    ListNames(list);
    std::vector<StoredText> names;
    names.reserve(list.size());
    for (std::string& name : list)
        names.push_back(Shown(std::move(name)));
    return names;
}

Entry PhoneBook::entry(const StoredText& name) const
{
    // Looked up by bytes, since the shown form of a Windows-1250 name differs from what the file
    // holds.
    return {name, Shown(LookUpNumber(name.bytes))};
}

std::optional<platform::UserMessage> PhoneBook::store(const Entry& before, const std::string& name,
                                                      const std::string& number) const
{
    // Asked before the update, which creates the file; afterwards the notice would never be given.
    const bool beginsMovedBook = location_.movedFromProgramDir && !platform::FileExists(location_.path);
    fileToChange().update([&](const std::optional<std::string>& text) {
        const std::string_view fileBytes = text ? std::string_view(*text) : std::string_view();
        // A name held as the byte 0xE8 is shown as a two-byte UTF-8 letter; if the editor returns
        // that letter, 0xE8 is written again.
        const std::string nameBytes =
            name == before.name.shown ? before.name.bytes : StoredBytesInFile(name, fileBytes);
        const std::string numberBytes =
            number == before.number.shown ? before.number.bytes : StoredBytesInFile(number, fileBytes);
        // Checked before the new text is built, so a throw leaves the callback with nothing to
        // write.
        const std::string storedName = platform::profile::storableName(nameBytes);
        platform::profile::checkStorableValue(numberBytes);
        return platform::profile::withValue(text, kSection, storedName, numberBytes);
    });
    if (!beginsMovedBook)
        return std::nullopt;
    return platform::UserMessage{platform::MessageId::PhoneBookMovedTo, {location_.path}};
}

bool PhoneBook::remove(const StoredText& name) const
{
    return RemoveEntry(name.bytes);
}

}  // namespace phonebook
