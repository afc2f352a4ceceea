// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wording of a message raised below the windows, as this front end shows it.
#include <string>

#include "platform/UserMessage.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message);

// The chosen output device `device` is not connected: the tones go to the
// default (`toDefault`), or, asked for by name, none are sent.
std::string DeviceMissingText(const std::string& device, bool toDefault = true);

}  // namespace win32
