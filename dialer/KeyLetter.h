// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name under which a display character's sound is stored.
#include <string>

namespace dialer {

// "*" -> 'H', "+" -> 'K', any other character itself.
char KeyLetter(char displayChar);
// programDir + key letter + ".wav".
std::string SoundFilePath(const std::string& programDir, char displayChar);
// The tone played for a display character: the user's own file in
// userSoundDir (with its separator; empty for none) when there is one, else
// the program's.
std::string ToneFilePath(const std::string& programDir, const std::string& userSoundDir, char displayChar);

}  // namespace dialer
