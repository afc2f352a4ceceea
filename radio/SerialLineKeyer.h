// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys by a serial port's RTS or DTR line (a simple interface: a transistor
// on the line pulls the radio's PTT), keyed high or, inverted, low. The line
// is set to released the moment the port is open, before anything else; the
// other line is left as the system has it.
#include <string>

#include "radio/Keyer.h"

namespace radio {

enum class SerialLine { Rts, Dtr };

class SerialLineKeyer final : public Keyer {
public:
    SerialLineKeyer(std::string port, SerialLine line, bool invert);
    ~SerialLineKeyer() override;
    std::string open() override;
    std::string set(bool keyed) override;

private:
    std::string port_;
    SerialLine line_;
    bool invert_;
    long long handle_ = -1;
};

}  // namespace radio
