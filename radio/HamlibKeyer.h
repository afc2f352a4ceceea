// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys through Hamlib: a rig by its model number over CAT on its port, or a
// CM108 sound adapter's GPIO (Hamlib's own CM108 keying, with its dummy rig).
#include <string>

#include "radio/Keyer.h"

struct s_rig;

namespace radio {

class HamlibKeyer final : public Keyer {
public:
    explicit HamlibKeyer(const PttSettings& settings);
    ~HamlibKeyer() override;
    std::string open() override;
    std::string set(bool keyed) override;

private:
    PttSettings settings_;
    s_rig* rig_ = nullptr;
    bool open_ = false;
};

}  // namespace radio
