// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message for the user, raised below the windows: an identifier and its
// arguments, never a finished sentence, so that the window shows it in the
// user's language.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class MessageId {
    UnableToWriteTo,          // the path
    NameNotInFileEncoding,    // the name cannot be written in the file's Windows-1250 encoding
    EmptyName,                // a store of an empty or blank name
    NameWithEqualsSign,       // a name containing "="
    NameStartingWithBracket,  // a name starting with "["
    NameStartingWithSemicolon,
    NameWithLineBreak,
    NumberWithLineBreak,
    PhoneBookBusy,       // the path: another update held it past the wait; nothing was changed
    NotAPhoneBook,       // the path: not an ordinary file (a FIFO, a device)
    PhoneBookTooLarge,   // the path: larger than any phone book (platform::kMaxFileBytes)
    LinkNotFollowed,     // the path: reached through a link of another user's, or to another user's file
    PhoneBookMovedTo,    // the phone book's new path: the program's own folder cannot be written
    SettingsUnreadable,  // the settings file's path: it exists but cannot be read; the defaults are used
    SettingsMalformed,   // the settings file's path, the line's number: not a settings file; the defaults are used
    SettingNotStorable,  // the setting's name: its value cannot be written to the settings file
};

struct UserMessage {
    MessageId id;
    std::vector<std::string> args;

    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

// The identifier's name followed by its arguments, e.g. "UnableToWriteTo /x":
// for logs and tests, not for the user.
std::string Describe(const UserMessage& message);

// Thrown where a failure is for the user to read; the window that catches it
// words it.
class UserError : public std::runtime_error {
public:
    explicit UserError(UserMessage message) : std::runtime_error(Describe(message)), message_(std::move(message)) {}
    UserError(MessageId id, std::vector<std::string> args = {}) : UserError(UserMessage{id, std::move(args)}) {}

    const UserMessage& message() const { return message_; }

private:
    UserMessage message_;
};

}  // namespace platform
