// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys through a running rigctld, spoken to over TCP in its own protocol
// ("T 1", "T 0"; each answered "RPRT 0" when done), so the same code keys on
// every system, Hamlib or not.
#include <chrono>
#include <optional>
#include <string>

#include "radio/Keyer.h"
#include "radio/TcpLine.h"

namespace radio {

class RigctldKeyer final : public Keyer {
public:
    // `address` is HOST:PORT, as ReadKeying accepted it.
    explicit RigctldKeyer(std::string address);
    std::string open() override;
    std::string set(bool keyed) override;

    // What rigctld says of the transmitter ("t"): for tests and tools.
    std::optional<bool> keyed();

private:
    std::string command(const std::string& line, std::string& reply);

    std::string address_;
    TcpLine line_;
};

}  // namespace radio
