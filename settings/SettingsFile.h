// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file, Kalvoro.ini, beside the phone book (in the folder the
// phone book's place was chosen for) but never the phone book itself. It is
// written through the same locked, atomic replace, so a crash leaves the old
// file or the new one. A file that cannot be read, or that is not what this
// program writes, gives the defaults and a message for the user, never a
// failure.
#include <optional>
#include <string>
#include <string_view>

#include "phonebook/MemoryFileLocation.h"
#include "platform/UserMessage.h"
#include "settings/Settings.h"

namespace settings {

inline constexpr const char* kSettingsFileName = "Kalvoro.ini";

// The settings as read, and what to tell the user when they are the defaults
// because the file could not be used.
struct SettingsRead {
    Settings settings;
    std::optional<platform::UserMessage> problem;
};

// The file's bytes as settings; `text` is nullopt for a missing file (the
// defaults, nothing to tell). A line that is neither blank, a comment
// (";" or "#"), a section header nor name=value, text that is not UTF-8, or
// a known value the setting cannot take gives the defaults and
// SettingsMalformed with `path` and the line's number. Names this version
// does not know are passed over (a newer version may have written them).
SettingsRead ReadSettingsText(const std::optional<std::string>& text, const std::string& path);

// Whether a value can be stored and read back as it is: UTF-8 text on one
// line, without control characters or blanks at its ends.
bool IsStorableValue(std::string_view value);

// The file's new bytes with `settings` stored: every other line (comments,
// names of a newer version) kept where the file reads well, a fresh file
// where it is missing or malformed. Throws UserError for a value that
// cannot be stored.
std::string SettingsText(const std::optional<std::string>& before, const Settings& settings);

// The settings file beside the phone book: its folder and kSettingsFileName.
std::string SettingsFilePath(const phonebook::MemoryFileLocation& phoneBook);

class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    const std::string& path() const { return path_; }

    // The settings as the file holds them now (read once).
    SettingsRead load() const;

    // Stores the settings, replacing the file atomically under its lock; its
    // folder is made first when missing. Throws UserError with the reason
    // (UnableToWriteTo, PhoneBookBusy, ...) and leaves the file as it was.
    void save(const Settings& settings) const;

private:
    std::string path_;
};

}  // namespace settings
