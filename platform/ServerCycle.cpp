// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ServerCycle.h"

namespace platform {

bool ServerCycle::missed(Clock::time_point now)
{
    quietFor_ = Clock::duration{0};
    if (index_ + 1 >= kLevels.size() || (changedAt_ && now - *changedAt_ < kSettle))
        return false;
    // A miss at the shortest cycle says the machine is too busy for short
    // ones at all: the next is skipped (40 ms cycles still split tones there).
    index_ = index_ == 0 ? 2 : index_ + 1;
    changedAt_ = now;
    return true;
}

bool ServerCycle::ran(Clock::time_point now)
{
    if (lastRan_ && now > *lastRan_ && now - *lastRan_ <= std::chrono::seconds(1))
        quietFor_ += now - *lastRan_;
    lastRan_ = now;
    if (index_ == 0 || quietFor_ < kQuietSpell)
        return false;
    --index_;
    changedAt_ = now;
    quietFor_ = Clock::duration{0};
    return true;
}

}  // namespace platform
