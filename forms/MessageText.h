// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's wording of a message raised below the windows, in the language
// of the installed translation.
#include <QString>

#include "platform/UserMessage.h"

QString MessageText(const platform::UserMessage& message);
