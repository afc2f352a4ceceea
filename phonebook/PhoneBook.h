// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phone book's one door: every read and every change of the memory file
// goes through this class. The dialogs only show and collect text (UTF-8);
// everything about bytes and places is decided here.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/MemoryFileLocation.h"
#include "platform/ProfileFile.h"
#include "platform/UserMessage.h"

namespace phonebook {

// A name or number as the file holds it, and the text it is shown as.
struct StoredText {
    std::string bytes;
    std::string shown;
};

struct Entry {
    StoredText name;
    StoredText number;
};

class PhoneBook {
public:
    // `whileWaiting` is called now and then while a change waits (a few
    // seconds at most) for another one to end: the window's chance to keep
    // drawing itself.
    explicit PhoneBook(MemoryFileLocation location, std::function<void()> whileWaiting = {});

    // Where entries are stored.
    const std::string& path() const { return location_.path; }

    // The memory file's operations, on its bytes. Reads give the user's
    // file, or the shipped one until the first store; each reads the file once
    // and keeps nothing of it. A file that is no phone book (a FIFO or a
    // device, one over 4 MiB, one reached through another user's link) throws
    // its reason, on reading as on changing, and is left as it is.

    // Every name of section "Memory", in file order; a missing file or section gives none.
    void ListNames(std::vector<std::string>& list) const;
    // The number stored under name (at most 1023 characters), or empty text. The
    // name is trimmed of blanks and tabs, as the names in the file are on reading.
    std::string LookUpNumber(const std::string& name) const;
    // Stores name=number in section "Memory", replacing the number of an existing
    // name. Throws std::runtime_error("Unable to write to <path>") when the file
    // cannot be written, PhoneBookBusy when another change does not end in a
    // few seconds, or the reason a name cannot be stored; the file is then
    // unchanged.
    void StoreEntry(const std::string& name, const std::string& number) const;
    // Removes the line of name from section "Memory", the first one where a file
    // edited by hand holds the name twice; every other byte stays. False when the
    // name is not there (nothing is written then). Throws as StoreEntry does.
    bool RemoveEntry(const std::string& name) const;

    // The same as the dialogs see it.

    // The names in file order, as stored and as shown; the list sorts them itself.
    std::vector<StoredText> names() const;

    // The entry stored under a listed name; its number is empty when there is none.
    Entry entry(const StoredText& name) const;

    // Stores what the user left in the editor (`before` is empty for a new
    // entry). Text left as it was is stored as the bytes it came from, so a
    // name from a Windows-1250 file stays the same entry and a long number
    // stays whole; new text is written in the file's own encoding (a new
    // file's as StoredBytesInFile chooses), decided from the same read the
    // store is made from. Throws the user-facing reason when
    // it cannot be stored; nothing is written then. Returns a notice for the
    // user when this store began a phone book moved out of the program's
    // folder (it says where it now lives), once: the file exists from then on.
    std::optional<platform::UserMessage> store(const Entry& before, const std::string& name,
                                               const std::string& number) const;

    // Removes a listed name's line: the first of that name where the file
    // holds it twice, so the other then shows with its own number. False when
    // the name is no longer there. Throws the user-facing reason when the file
    // cannot be written; nothing is changed then.
    bool remove(const StoredText& name) const;

private:
    // The memory file, seeded from the shipped one; its folder made first for a change.
    platform::ProfileFile file() const;
    platform::ProfileFile fileToChange() const;

    MemoryFileLocation location_;
    std::function<void()> whileWaiting_;
};

}  // namespace phonebook
