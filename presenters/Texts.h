// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The English source of every text both windows say, each in one place and
// in the context both faces translate it in: the messages raised below the
// windows, the sound problem, and the words of the error guard and the
// Memory dialog.
#include <string>

#include "platform/UserMessage.h"
#include "presenters/Translate.h"

namespace presenters {

// The source of a message raised below the windows; its arguments fill %1.
SourceText MessageSource(platform::MessageId id);

// The message in the user's language, its arguments filled in.
std::string Wording(const platform::UserMessage& message, const Translate& translate);

// The sound output's "No sound output: <reason>" in the user's language: the
// sentence and our own reasons are translated; a reason the sound system gave
// (SDL's, libpulse's, WASAPI's) is shown as it came.
std::string SoundProblemWording(const std::string& problem, const Translate& translate);

namespace texts {
extern const SourceText kUnknownFailure;        // what the guard says of a failure without words
extern const SourceText kListIndexOutOfBounds;  // Edit or a pick without a selected name
extern const SourceText kDeleteQuestion;        // "Delete %1?", the name
}  // namespace texts

}  // namespace presenters
