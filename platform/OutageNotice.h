// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "No sound output: <reason>" is told once an outage: the first dial pass
// without an output gets the sentence, the passes after it dial silently, and
// once sound has worked the next outage is told again. Both sound outputs
// (SoundService, the Windows output) keep one; the window words it in the
// user's language.
#include <string>

namespace platform {

class OutageNotice {
public:
    // An output opened: the next outage is told again.
    void soundWorks() { told_ = false; }
    // A pass begins without an output, for `reason` (empty while nothing is
    // known yet): the sentence to tell, once; empty otherwise.
    std::string tell(const std::string& reason);
    // Whether this outage has been told.
    bool told() const { return told_; }

private:
    bool told_ = false;
};

}  // namespace platform
