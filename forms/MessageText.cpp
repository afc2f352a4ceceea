// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/MessageText.h"

#include <QCoreApplication>

#include <string_view>

#include "platform/SoundTexts.h"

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
    case MessageId::PhoneBookBusy:
        return QCoreApplication::translate(
                   "Messages", "Another change to %1 has not ended; nothing was changed. Try again in a moment")
            .arg(Arg(message, 0));
    case MessageId::NotAPhoneBook:
        return QCoreApplication::translate("Messages", "%1 is not a phone book: it is not an ordinary file")
            .arg(Arg(message, 0));
    case MessageId::PhoneBookTooLarge:
        return QCoreApplication::translate("Messages", "%1 is not a phone book: it is larger than 4 MiB")
            .arg(Arg(message, 0));
    case MessageId::LinkNotFollowed:
        return QCoreApplication::translate("Messages", "%1 is reached through another user's link, or leads to another "
                                                       "user's file; Kalvoro does not follow such a link")
            .arg(Arg(message, 0));
    case MessageId::PhoneBookMovedTo:
        return QCoreApplication::translate("Messages",
                                           "The program's folder cannot be written to, so the phone book is now kept "
                                           "here: %1")
            .arg(Arg(message, 0));
    case MessageId::SettingsUnreadable:
        return QCoreApplication::translate(
                   "Messages", "The settings file %1 cannot be read; Kalvoro starts with its default settings")
            .arg(Arg(message, 0));
    case MessageId::SettingsMalformed:
        return QCoreApplication::translate("Messages", "The settings file %1 is not one Kalvoro can read (line %2); "
                                                       "Kalvoro starts with its default settings")
            .arg(Arg(message, 0), Arg(message, 1));
    case MessageId::SettingNotStorable:
        return QCoreApplication::translate("Messages", "The setting %1 cannot be stored as it is").arg(Arg(message, 0));
    }
    return QString::fromStdString(platform::Describe(message));
}

QString SoundProblemText(const std::string& problem)
{
    namespace texts = platform::soundtexts;
    const std::string_view prefix = texts::kNoSoundOutput;
    if (problem.rfind(prefix, 0) != 0)
        return QString::fromStdString(problem);
    const std::string reason = problem.substr(prefix.size());
    QString said = QString::fromStdString(reason);
    if (reason == texts::kNoServerRunning)
        said = QCoreApplication::translate("Messages", "no PulseAudio or PipeWire sound server is running");
    else if (reason == texts::kPulseServiceNotRunning)
        said = QCoreApplication::translate("Messages",
                                           "PipeWire is running, but its PulseAudio service (pipewire-pulse) is not");
    else if (reason == texts::kServerDoesNotAnswer)
        said = QCoreApplication::translate("Messages", "the sound server does not answer");
    else if (reason == texts::kOutputLost)
        said = QCoreApplication::translate("Messages", "the sound output was lost");
    else if (reason == texts::kUnknownReason)
        said = QCoreApplication::translate("Messages", "unknown reason");
    return QCoreApplication::translate("Messages", "No sound output: %1").arg(said);
}

QString DeviceMissingText(const std::string& device, bool toDefault)
{
    const QString name = QString::fromStdString(device);
    if (toDefault)
        return QCoreApplication::translate(
                   "Messages", "The output device %1 is not connected; the tones go to the system default until it "
                               "is back")
            .arg(name);
    return QCoreApplication::translate("Messages", "No sound output: the output device %1 is not connected").arg(name);
}
