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
