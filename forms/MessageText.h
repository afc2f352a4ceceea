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

// The chosen output device `device` is not connected: the tones go to the
// default until it is back (`toDefault`), or, asked for by name, none are sent.
QString DeviceMissingText(const std::string& device, bool toDefault);
