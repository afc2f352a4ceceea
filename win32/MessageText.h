// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows face's voice for the texts the core words (presenters/Texts.h),
// through the same catalogue as the Qt windows.
#include <string>

#include "platform/UserMessage.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message);

// The sound output's "No sound output: <reason>" in the user's language.
std::string SoundProblemText(const std::string& problem);
// The chosen output device `device` is not connected: the tones go to the
// default (`toDefault`), or, asked for by name, none are sent.
std::string DeviceMissingText(const std::string& device, bool toDefault = true);

}  // namespace win32
