// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt face's voice for the texts the core words (presenters/Texts.h): the
// installed translation looked up by the same context and English source as
// the Windows face's.
#include <QString>

#include <string>

#include "platform/UserMessage.h"

// The core's Translate through QCoreApplication::translate (UTF-8).
std::string QtTranslate(const char* context, const char* source);

QString MessageText(const platform::UserMessage& message);

// The sound service's "No sound output: <reason>" in the user's language.
QString SoundProblemText(const std::string& problem);

// The chosen output device `device` is not connected: the tones go to the
// default until it is back (`toDefault`), or, asked for by name, none are sent.
QString DeviceMissingText(const std::string& device, bool toDefault);
