// SPDX-License-Identifier: GPL-3.0-or-later
// Dials short passes through the Windows sound output while
// device_lost_under_wine.sh stops the sound server under it and starts it
// again: each line "pass" on the standard input begins a pass as the window
// does, prints what the user would be told ("told: ..." or "quiet") and dials
// four keys, then "done". "end", or the end of the input, stops.
#include <cstdio>
#include <iostream>
#include <string>

#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"
#include "win32/WasapiSound.h"

int main()
{
    win32::WasapiSound sound;
    std::string line;
    while (std::getline(std::cin, line) && line.rfind("pass", 0) == 0) {
        const std::string told = sound.beginPass();
        std::printf("%s\n", told.empty() ? "quiet" : ("told: " + told).c_str());
        for (const char key : std::string("1593")) {
            sound.play(dialer::SoundFilePath(platform::ProgramDir(), key));
            dialer::Pause(18);
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}
