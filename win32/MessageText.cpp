// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MessageText.h"

#include "presenters/Texts.h"
#include "win32/Tr.h"

namespace win32 {

std::string MessageText(const platform::UserMessage& message)
{
    return presenters::Wording(message, Tr);
}

std::string SoundProblemText(const std::string& problem)
{
    return presenters::SoundProblemWording(problem, Tr);
}

}  // namespace win32
