#pragma once
// Our reader and writer of profile (INI) files, with the reading rules of the
// Windows profile functions, so a file written by either side reads the same on
// the other. A store changes only the bytes it must and replaces the file
// atomically under a lock.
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

// A name as it is stored: blanks at its ends trimmed. Throws std::runtime_error
// with the user-facing reason for a name the format cannot hold.
std::string storableName(std::string_view name);

// Throws std::runtime_error for a value the format cannot hold (a line break).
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
    explicit ProfileFile(std::string path);

    const std::string& path() const { return path_; }

    // Reading never fails: a missing or unreadable file reads as empty.
    std::string readText() const;
    std::vector<std::string> readSectionNames(std::string_view section) const;
    // At most maxLength bytes of the value, or `fallback` when the name is missing.
    std::string readString(std::string_view section, std::string_view name, std::string_view fallback,
                           std::size_t maxLength) const;

    // Stores name=value. A refused name or value throws its reason and writes
    // nothing; any failure to write throws "Unable to write to <path>". A file
    // that is read-only for us is not written. The file is normally replaced
    // atomically and so is left as it was on any failure; only where the folder
    // takes no new file is it written in place, and then a failure after the
    // room was claimed can leave it part-written.
    void writeString(std::string_view section, std::string_view name, std::string_view value);

    // Removes the first entry `name` of `section`, under the same lock and
    // atomic replace as a store. False, and the file untouched, when there is
    // no such entry; a failure to write throws "Unable to write to <path>".
    bool deleteEntry(std::string_view section, std::string_view name);

private:
    class Store;
    // One locked store: `change` maps the current bytes (nullopt: no file) to
    // the new ones, or to nullopt to leave the file as it is. True if written.
    template <class Change>
    bool replaceWith(Change&& change);

    std::string path_;
};

}  // namespace platform
