// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/KeyLetter.h"

#include "dialer/Keypad.h"

namespace dialer {

char KeyLetter(char displayChar)
{
    // Anything that is not a key's display character (even a "#" from the
    // phone memory) names its own file.
    const Key* key = KeyForDisplay(displayChar);
    return key != nullptr ? key->soundLetter : displayChar;
}

std::string SoundFilePath(const std::string& programDir, char displayChar)
{
    std::string path;
    path.reserve(programDir.size() + 5);
    path += programDir;
    path += KeyLetter(displayChar);
    path += ".wav";
    return path;
}

}  // namespace dialer
