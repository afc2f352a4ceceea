// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MessageText.h"

#include "win32/Tr.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message)
{
    using platform::MessageId;
    const char* source = nullptr;
    switch (message.id) {
    case MessageId::UnableToWriteTo: source = "Unable to write to %1"; break;
    case MessageId::NameNotInFileEncoding:
        source = "The name cannot be written in this file's Windows-1250 encoding";
        break;
    case MessageId::EmptyName: source = "Unable to store an empty name"; break;
    case MessageId::NameWithEqualsSign: source = "Unable to store a name containing \"=\""; break;
    case MessageId::NameStartingWithBracket: source = "Unable to store a name starting with \"[\""; break;
    case MessageId::NameStartingWithSemicolon: source = "Unable to store a name starting with \";\""; break;
    case MessageId::NameWithLineBreak: source = "Unable to store a name containing a line break"; break;
    case MessageId::NumberWithLineBreak: source = "Unable to store a number containing a line break"; break;
    case MessageId::PhoneBookBusy:
        source = "Another change to %1 has not ended; nothing was changed. Try again in a moment";
        break;
    case MessageId::NotAPhoneBook: source = "%1 is not a phone book: it is not an ordinary file"; break;
    case MessageId::PhoneBookTooLarge: source = "%1 is not a phone book: it is larger than 4 MiB"; break;
    case MessageId::LinkNotFollowed:
        source = "%1 is reached through another user's link, or leads to another user's file; Kalvoro does not follow "
                 "such a link";
        break;
    case MessageId::PhoneBookMovedTo:
        source = "The program's folder cannot be written to, so the phone book is now kept here: %1";
        break;
    case MessageId::SettingsUnreadable:
        source = "The settings file %1 cannot be read; Kalvoro starts with its default settings";
        break;
    case MessageId::SettingsMalformed:
        source = "The settings file %1 is not one Kalvoro can read (line %2); Kalvoro starts with its default settings";
        break;
    case MessageId::SettingNotStorable: source = "The setting %1 cannot be stored as it is"; break;
    }
    if (source == nullptr)
        return platform::Describe(message);
    // The same words as the Qt windows, in the user's language.
    std::string text = Tr("Messages", source);
    for (std::size_t i = 0; i < message.args.size() && i < 9; ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), message.args[i]);
    }
    return text;
}

std::string DeviceMissingText(const std::string& device, bool toDefault)
{
    std::string text = toDefault ? Tr("Messages", "The output device %1 is not connected; the tones go to the system "
                                                  "default until it is back")
                                 : Tr("Messages", "No sound output: the output device %1 is not connected");
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, device);
    return text;
}

}  // namespace win32
