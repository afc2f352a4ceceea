// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ServerCycle.h"

namespace platform {

bool ServerCycle::missed(Clock::time_point now)
{
    quietFor_ = Clock::duration{0};
    if (index_ + 1 >= kLevels.size() || (changedAt_ && now - *changedAt_ < kSettle))
        return false;
    ++index_;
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
