#include "dialer/DialSequence.h"

#include <cstddef>
#include <utility>

#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"

namespace dialer {

DialSequence::DialSequence(MainWindowPort& window, PlaySoundFn play, std::string programDir,
                           PauseFn pause)
    : window_(window),
      play_(std::move(play)),
      programDir_(std::move(programDir)),
      pause_(pause ? std::move(pause) : PauseFn(&Pause))
{
}

void DialSequence::DialNumber()
{
    // The length is taken once: a pass started inside this one (through the
    // message handling below) empties the display, and the remaining
    // positions are then skipped rather than dialled from a shorter text.
    const std::size_t count = window_.displayText().size();
    if (passBegins_ && count > 0) {
        try {
            passBegins_();
        } catch (...) {
            // Like a failed tone, this must not stop the number.
        }
    }
    for (std::size_t p = 0; p < count; ++p) {
        try {
            const std::string text = window_.displayText();
            if (text.size() < p + 1)
                continue;
            if (play_)
                play_(SoundFilePath(programDir_, text[p]));
            window_.processMessages();
            pause_(window_.trackBarPosition());
        } catch (...) {
            // One failed tone must not stop the number: drop it and go on.
        }
    }
    LastNumber = window_.displayText();
    window_.setDisplayText(std::string());
}

}  // namespace dialer
