// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/Texts.h"

#include <string_view>

#include "platform/SoundTexts.h"
#include "presenters/SourceMarker.h"

namespace presenters {

namespace texts {
// Pairs each message id and each known sound failure with its English source, and has it said in
// the user's language through Say. Wording looks a message up with MessageSource and fills in its
// arguments; SoundProblemWording takes a finished English sentence apart, translates the pieces it
// knows and puts them together again. Every source names its context twice: the first is used for
// the look-up at run time, the second is dropped by the macro and serves lupdate alone. The two
// must agree, or the look-up asks for a context under which the text was not extracted.
const SourceText kUnknownFailure{"Messages", QT_TRANSLATE_NOOP("Messages", "Unknown failure")};
const SourceText kListIndexOutOfBounds{"TfrmMem", QT_TRANSLATE_NOOP("TfrmMem", "List index out of bounds")};
const SourceText kDeleteQuestion{"TfrmMem", QT_TRANSLATE_NOOP("TfrmMem", "Delete %1?")};
}  // namespace texts

// The switch has no default, so a compiler that warns of unhandled enumerators points at an id
// added without a text. The pointers returned are to string literals, so they stay valid for the
// whole run.
SourceText MessageSource(platform::MessageId id)
{
    using platform::MessageId;
    switch (id) {
    case MessageId::UnableToWriteTo: return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to write to %1")};
    case MessageId::NameNotInFileEncoding:
        return {"Messages",
                QT_TRANSLATE_NOOP("Messages", "The name cannot be written in this file's Windows-1250 encoding")};
    case MessageId::EmptyName: return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store an empty name")};
    case MessageId::NameWithEqualsSign:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store a name containing \"=\"")};
    case MessageId::NameStartingWithBracket:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store a name starting with \"[\"")};
    case MessageId::NameStartingWithSemicolon:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store a name starting with \";\"")};
    case MessageId::NameWithLineBreak:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store a name containing a line break")};
    case MessageId::NumberWithLineBreak:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Unable to store a number containing a line break")};
    case MessageId::PhoneBookBusy:
        // The two literals are joined by the compiler before the macro's result is used, so the
        // look-up key is the whole sentence. Changing the wording, even a blank at the joint,
        // changes the key and loses the existing translation.
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "Another change to %1 has not ended; nothing was changed. "
                                                          "Try again in a moment")};
    case MessageId::NotAPhoneBook:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "%1 is not a phone book: it is not an ordinary file")};
    case MessageId::PhoneBookTooLarge:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "%1 is not a phone book: it is larger than 4 MiB")};
    case MessageId::LinkNotFollowed:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "%1 is reached through another user's link, or leads to "
                                                          "another user's file; Kalvoro does not follow such a link")};
    case MessageId::PhoneBookMovedTo:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "The program's folder cannot be written to, so the phone "
                                                          "book is now kept here: %1")};
    case MessageId::SettingsUnreadable:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "The settings file %1 cannot be read; Kalvoro starts with "
                                                          "its default settings")};
    case MessageId::SettingsMalformed:
        // The message needs its arguments in this order: the file, then the line. With only one
        // argument, Say would leave the "%2" standing in the sentence.
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "The settings file %1 is not one Kalvoro can read (line "
                                                          "%2); Kalvoro starts with its default settings")};
    case MessageId::SettingNotStorable:
        return {"Messages", QT_TRANSLATE_NOOP("Messages", "The setting %1 cannot be stored as it is")};
    }
    // Reached only by an id that no case names. The null text is the sign for Wording to fall
    // back.
    return {"Messages", nullptr};
}

std::string Wording(const platform::UserMessage& message, const Translate& translate)
{
    const SourceText source = MessageSource(message.id);
    // This test must come before Say: without a translator, Say builds a std::string from
    // source.text, which is undefined for a null pointer.
    if (source.text == nullptr)
        return platform::Describe(message);
    return Say(translate, source, message.args);
}

std::string SoundProblemWording(const std::string& problem, const Translate& translate)
{
    namespace sound = platform::soundtexts;
    const std::string_view prefix = sound::kNoSoundOutput;
    // rfind with position 0 can match only at the start, so this asks whether the problem begins
    // with the prefix. Anything else is returned unchanged.
    if (problem.rfind(prefix, 0) != 0)
        return problem;
    std::string reason = problem.substr(prefix.size());
    // The rest is compared as a whole, so a reason with even one more character than the constant
    // counts as foreign and stays as it came.
    if (reason == sound::kNoServerRunning)
        reason = Say(translate,
                     {"Messages", QT_TRANSLATE_NOOP("Messages", "no PulseAudio or PipeWire sound server is running")});
    else if (reason == sound::kPulseServiceNotRunning)
        reason = Say(translate, {"Messages", QT_TRANSLATE_NOOP("Messages", "PipeWire is running, but its PulseAudio "
                                                                           "service (pipewire-pulse) is not")});
    else if (reason == sound::kServerDoesNotAnswer)
        reason = Say(translate, {"Messages", QT_TRANSLATE_NOOP("Messages", "the sound server does not answer")});
    else if (reason == sound::kOutputLost)
        reason = Say(translate, {"Messages", QT_TRANSLATE_NOOP("Messages", "the sound output was lost")});
    else if (reason == sound::kUnknownReason)
        reason = Say(translate, {"Messages", QT_TRANSLATE_NOOP("Messages", "unknown reason")});
    // The reason goes in as an argument, already translated where it was known. For the prefix
    // followed by kOutputLost and an empty translate, the result is "No sound output: the sound
    // output was lost".
    return Say(translate, {"Messages", QT_TRANSLATE_NOOP("Messages", "No sound output: %1")}, {reason});
}

}  // namespace presenters
