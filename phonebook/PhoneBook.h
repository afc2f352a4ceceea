#pragma once
// The phone book's rules as the dialogs use them: which file, how its names
// are shown, and how what the user typed is stored. The dialogs only show and
// collect text (UTF-8); everything about bytes and places is decided here.
#include <string>
#include <vector>

#include "phonebook/MemoryFileLocation.h"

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
    explicit PhoneBook(MemoryFileLocation location);

    // Where entries are stored.
    const std::string& path() const { return location_.path; }

    // The names in file order; the list sorts them itself.
    std::vector<StoredText> names() const;

    // The entry stored under a listed name; its number is empty when there is none.
    Entry entry(const StoredText& name) const;

    // Stores what the user left in the editor (`before` is empty for a new
    // entry). Text left as it was is stored as the bytes it came from, so a
    // name from a Windows-1250 file stays the same entry and a long number
    // stays whole; new text is written in the file's own encoding. Throws the
    // user-facing reason when it cannot be stored; nothing is written then.
    void store(const Entry& before, const std::string& name, const std::string& number) const;

    // Removes a listed name's line: the first of that name where the file
    // holds it twice, so the other then shows with its own number. False when
    // the name is no longer there. Throws the user-facing reason when the file
    // cannot be written; nothing is changed then.
    bool remove(const StoredText& name) const;

private:
    // The file that reads give: the user's own, or the shipped one until the first store.
    std::string readPath() const;
    // Makes the user's folder and copies a shipped phone book into it first.
    void prepareUserFile() const;

    MemoryFileLocation location_;
};

}  // namespace phonebook
