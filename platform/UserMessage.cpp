// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserMessage.h"

namespace platform {

namespace {

// Turns a message into one line of plain text, the identifier's name and then its arguments, which
// UserError also hands to std::runtime_error as its what() text. The names are spelled by hand, so
// a new MessageId needs its own case here, or it comes out as "UnknownMessage".
const char* IdName(MessageId id)
{
    switch (id) {
    case MessageId::UnableToWriteTo: return "UnableToWriteTo";
    case MessageId::NameNotInFileEncoding: return "NameNotInFileEncoding";
    case MessageId::EmptyName: return "EmptyName";
    case MessageId::NameWithEqualsSign: return "NameWithEqualsSign";
    case MessageId::NameStartingWithBracket: return "NameStartingWithBracket";
    case MessageId::NameStartingWithSemicolon: return "NameStartingWithSemicolon";
    case MessageId::NameWithLineBreak: return "NameWithLineBreak";
    case MessageId::NumberWithLineBreak: return "NumberWithLineBreak";
    case MessageId::PhoneBookBusy: return "PhoneBookBusy";
    case MessageId::NotAPhoneBook: return "NotAPhoneBook";
    case MessageId::PhoneBookTooLarge: return "PhoneBookTooLarge";
    case MessageId::LinkNotFollowed: return "LinkNotFollowed";
    case MessageId::PhoneBookMovedTo: return "PhoneBookMovedTo";
    case MessageId::SettingsUnreadable: return "SettingsUnreadable";
    case MessageId::SettingsMalformed: return "SettingsMalformed";
    case MessageId::SettingNotStorable: return "SettingNotStorable";
    }
    return "UnknownMessage";
}

}  // namespace

std::string Describe(const UserMessage& message)
{
    std::string text = IdName(message.id);
    // One space goes before each argument and nothing is quoted: NotAPhoneBook with "/a b" gives
    // "NotAPhoneBook /a b", which cannot be split back into its arguments.
    for (const std::string& arg : message.args)
        text += " " + arg;
    return text;
}

}  // namespace platform
