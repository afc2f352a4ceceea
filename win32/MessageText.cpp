// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MessageText.h"

#include "presenters/Texts.h"
#include "win32/Tr.h"

namespace win32 {

// Words the core's problems in the user's language: two functions hand Tr to the shared wording
// code, the third picks and fills its own sentence.
std::string MessageText(const platform::UserMessage& message)
{
    return presenters::Wording(message, Tr);
}

std::string SoundProblemText(const std::string& problem)
{
    return presenters::SoundProblemWording(problem, Tr);
}

std::string DeviceMissingText(const std::string& device, bool toDefault)
{
    std::string text = toDefault ? Tr("Messages", "The output device %1 is not connected; the tones go to the system "
                                                  "default until it is back")
                                 : Tr("Messages", "No sound output: the output device %1 is not connected");
    // The name goes in after translation, since the catalogue is looked up with %1 still in the
    // text.
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, device);
    return text;
}

}  // namespace win32
