// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name under which a display character's sound is stored.
#include <string>

namespace dialer {

// "*" -> 'H', "+" -> 'K', any other character itself.
char KeyLetter(char displayChar);
// programDir + key letter + ".wav".
std::string SoundFilePath(const std::string& programDir, char displayChar);

}  // namespace dialer
