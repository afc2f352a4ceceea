// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's wording of a message raised below the windows, in the language
// of the installed translation.
#include <QString>

#include <string>

#include "platform/UserMessage.h"

QString MessageText(const platform::UserMessage& message);

// The sound service's "No sound output: <reason>" in the user's language: the
// sentence and our own reasons are translated; a reason the sound system gave
// (SDL's, libpulse's) is shown as it came.
QString SoundProblemText(const std::string& problem);
