// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/KeyLetter.h"

#include <filesystem>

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

std::string ToneFilePath(const std::string& programDir, const std::string& userSoundDir, char displayChar)
{
    if (!userSoundDir.empty()) {
        std::string own = SoundFilePath(userSoundDir, displayChar);
        std::error_code error;
        if (std::filesystem::is_regular_file(own, error))
            return own;
    }
    return SoundFilePath(programDir, displayChar);
}

}  // namespace dialer
