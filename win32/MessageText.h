// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wording of a message raised below the windows, as this front end shows it.
#include <string>

#include "platform/UserMessage.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message);

}  // namespace win32
