// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OutageNotice.h"

#include "platform/SoundTexts.h"

namespace platform {

std::string OutageNotice::tell(const std::string& reason)
{
    // An empty reason leaves told_ unset, so a later pass that knows the reason still tells it.
    if (told_ || reason.empty())
        return {};
    told_ = true;
    return soundtexts::kNoSoundOutput + reason;
}

}  // namespace platform
