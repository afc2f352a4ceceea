// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One way of keying a radio. Every method sits behind this: the keying thread
// opens it, keys and releases it, and closes it; nothing else calls it.
#include <memory>
#include <string>

#include "radio/PttSettings.h"

namespace radio {

class Keyer {
public:
    virtual ~Keyer() = default;
    // Makes the method ready without keying: a line it drives is set to
    // released as the port opens. Empty, or why it cannot be used.
    virtual std::string open() = 0;
    // Keys (true) or releases (false). Empty, or why it failed.
    virtual std::string set(bool keyed) = 0;
};

// The keyer for the settings' method; null for PttMethod::None, or where
// this build cannot key that way (`why` then says so).
std::unique_ptr<Keyer> MakeKeyer(const PttSettings& settings, std::string& why);

}  // namespace radio
