// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/MessageText.h"

#include <QCoreApplication>

namespace {

QString Arg(const platform::UserMessage& message, std::size_t index)
{
    return index < message.args.size() ? QString::fromStdString(message.args[index]) : QString();
}

}  // namespace

QString MessageText(const platform::UserMessage& message)
{
    using platform::MessageId;
    switch (message.id) {
    case MessageId::UnableToWriteTo:
        return QCoreApplication::translate("Messages", "Unable to write to %1").arg(Arg(message, 0));
    case MessageId::NameNotInFileEncoding:
        return QCoreApplication::translate("Messages",
                                           "The name cannot be written in this file's Windows-1250 encoding");
    case MessageId::EmptyName: return QCoreApplication::translate("Messages", "Unable to store an empty name");
    case MessageId::NameWithEqualsSign:
        return QCoreApplication::translate("Messages", "Unable to store a name containing \"=\"");
    case MessageId::NameStartingWithBracket:
        return QCoreApplication::translate("Messages", "Unable to store a name starting with \"[\"");
    case MessageId::NameStartingWithSemicolon:
        return QCoreApplication::translate("Messages", "Unable to store a name starting with \";\"");
    case MessageId::NameWithLineBreak:
        return QCoreApplication::translate("Messages", "Unable to store a name containing a line break");
    case MessageId::NumberWithLineBreak:
        return QCoreApplication::translate("Messages", "Unable to store a number containing a line break");
    }
    return QString::fromStdString(platform::Describe(message));
}
