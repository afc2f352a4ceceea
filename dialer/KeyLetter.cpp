#include "dialer/KeyLetter.h"

namespace dialer {

char KeyLetter(char displayChar)
{
    // Star and plus would be awkward in file names, so their sounds are stored
    // as H and K; anything else (even a "#" from the phone memory) names itself.
    switch (displayChar) {
    case '*':
        return 'H';
    case '+':
        return 'K';
    default:
        return displayChar;
    }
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
