// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our reader and writer of profile (INI) files, with the reading rules of the
// Windows profile functions, so a file written by either side reads the same on
// the other. A store changes only the bytes it must and replaces the file
// atomically under a lock.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The format rules on the file's bytes, without any file: the reader and the
// writer below use them, and the tests and the fuzzer drive them directly.
namespace profile {

// The names of every entry line of the first section called `section`, in file
// order (duplicates included); comment lines (";") and lines without "=" are
// not entries.
std::vector<std::string> sectionNames(std::string_view text, std::string_view section);

// The value of the first entry `name` of the first section `section`, trimmed
// and without a matching pair of quotes; nullopt when there is none.
std::optional<std::string> findValue(std::string_view text, std::string_view section, std::string_view name);

// A name as it is stored: blanks at its ends trimmed. Throws UserError
// with the reason for a name the format cannot hold.
std::string storableName(std::string_view name);

// Throws UserError for a value the format cannot hold (a line break).
void checkStorableValue(std::string_view value);

// The file's bytes after storing name=value in `section`; `text` is nullopt for
// a missing file. `name` must already be storable. Every other byte is kept.
std::string withValue(const std::optional<std::string>& text, std::string_view section, std::string_view name,
                      std::string_view value);

// The file's bytes without the first entry `name` of the first section
// `section` (its line and that line's end); nullopt when there is no such
// entry. Every other byte is kept.
std::optional<std::string> withoutEntry(std::string_view text, std::string_view section, std::string_view name);

}  // namespace profile

// One profile file on disk; an object serves one operation and holds nothing
// of the file between calls.
class ProfileFile {
public:
    // `seedPath`, when given, is a file read instead while this one does not
    // exist yet; the first change starts from its text. `whileWaiting` is
    // called now and then while a change waits for another one to end.
    explicit ProfileFile(std::string path, std::string seedPath = {}, std::function<void()> whileWaiting = {});

    const std::string& path() const { return path_; }

    // A missing or unreadable file reads as empty. What is no profile file
    // at all throws its reason (NotAPhoneBook, PhoneBookTooLarge,
    // LinkNotFollowed), as does a change. Each call reads the file once.
    std::vector<std::string> readSectionNames(std::string_view section) const;
    // At most maxLength bytes of the value, or `fallback` when the name is missing.
    std::string readString(std::string_view section, std::string_view name, std::string_view fallback,
                           std::size_t maxLength) const;

    // The new bytes of the file, made from its present bytes (nullopt when
    // there is no file), or nullopt to leave the file as it is; it may throw
    // to refuse the change.
    using Edit = std::function<std::optional<std::string>(const std::optional<std::string>& text)>;

    // The one way the file is changed: under the lock of the file's updates it
    // is read once, `edit` makes the new text, and that replaces the file; true
    // when it was written. An exception from `edit` is passed on and nothing is
    // written; a lock another update holds past FileUpdate::kLockWait throws
    // PhoneBookBusy, and any other failure to write UnableToWriteTo, with the
    // path. A file that is read-only for us is not written. The file is normally replaced atomically and so is left
    // as it was on any failure; only where the folder takes no new file is it
    // written in place, and then a failure after the room was claimed can
    // leave it part-written.
    bool update(const Edit& edit);

    // Stores name=value: an update with profile::withValue. A refused name or
    // value throws its reason.
    void writeString(std::string_view section, std::string_view name, std::string_view value);

    // Removes the first entry `name` of `section`: an update with
    // profile::withoutEntry. False, and the file untouched, when there is
    // no such entry; a failure to write throws UnableToWriteTo with the path.
    bool deleteEntry(std::string_view section, std::string_view name);

private:
    // The bytes the reads see: the file's, else the seed's.
    std::optional<std::string> readCurrent() const;

    std::string path_;
    std::string seedPath_;
    std::function<void()> whileWaiting_;
};

}  // namespace platform
