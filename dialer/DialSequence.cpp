// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/DialSequence.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"

namespace dialer {

DialSequence::DialSequence(MainWindowPort& window, PlaySoundFn play, std::string programDir, PauseFn pause,
                           std::string userSoundDir)
    : window_(window), play_(std::move(play)), programDir_(std::move(programDir)),
      userSoundDir_(std::move(userSoundDir)), pause_(pause ? std::move(pause) : PauseFn(&Pause))
{}

std::string DialSequence::soundPath(char displayChar) const
{
    return ToneFilePath(programDir_, userSoundDir_, displayChar);
}

void DialSequence::setDisplayText(std::string text)
{
    display_ = std::move(text);
    window_.showDisplay(display_);
}

void DialSequence::handOver(std::string text)
{
    handedOver_ = std::move(text);
    if (!running())
        placeHandedOver();
}

void DialSequence::placeHandedOver()
{
    if (running() || !waitingKeys_.empty() || !handedOver_)
        return;
    std::string text = std::move(*handedOver_);
    handedOver_.reset();
    setDisplayText(std::move(text));
}

void DialSequence::DialDirectKey(char displayChar)
{
    if (running()) {
        waitingKeys_.push_back(displayChar);
        return;
    }
    setDisplayText(display_ + displayChar);
    DialNumber();
}

void DialSequence::DialNumber()
{
    // The length is taken once: a pass started inside this one (through the
    // message handling below) empties the display, and the remaining
    // positions are then skipped rather than dialled from a shorter text.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    };
    std::optional<Depth> depth(depth_);
    const std::size_t count = display_.size();
    if (passBegins_ && count > 0) {
        try {
            passBegins_();
        } catch (...) {
            // Like a failed tone, this must not stop the number.
        }
    }
    bool sounding = true;
    bool keyed = false;
    if (passKeys_ && count > 0) {
        try {
            sounding = passKeys_();
        } catch (...) {
            sounding = false;
        }
        keyed = sounding;
    }
    for (std::size_t p = 0; p < count; ++p) {
        try {
            // Read afresh: the message handling of the step before may have changed it.
            if (display_.size() < p + 1)
                continue;
            if (play_ && sounding)
                play_(soundPath(display_[p]));
            window_.processMessages();
            pause_(window_.delaySteps());
        } catch (...) {
            // One failed tone must not stop the number: drop it and go on.
        }
    }
    if (keyed && passEnds_) {
        try {
            passEnds_();
        } catch (...) {
            // The keying side releases on its own time-out in any case.
        }
    }
    LastNumber = display_;
    setDisplayText(std::string());
    depth.reset();
    if (!running() && !waitingKeys_.empty()) {
        const char key = waitingKeys_.front();
        waitingKeys_.pop_front();
        DialDirectKey(key);
    }
    placeHandedOver();
}

}  // namespace dialer
