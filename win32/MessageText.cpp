// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MessageText.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message)
{
    using platform::MessageId;
    const std::string arg = message.args.empty() ? std::string() : message.args.front();
    switch (message.id) {
    case MessageId::UnableToWriteTo: return "Unable to write to " + arg;
    case MessageId::NameNotInFileEncoding: return "The name cannot be written in this file's Windows-1250 encoding";
    case MessageId::EmptyName: return "Unable to store an empty name";
    case MessageId::NameWithEqualsSign: return "Unable to store a name containing \"=\"";
    case MessageId::NameStartingWithBracket: return "Unable to store a name starting with \"[\"";
    case MessageId::NameStartingWithSemicolon: return "Unable to store a name starting with \";\"";
    case MessageId::NameWithLineBreak: return "Unable to store a name containing a line break";
    case MessageId::NumberWithLineBreak: return "Unable to store a number containing a line break";
    }
    return platform::Describe(message);
}

}  // namespace win32
