// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/RigctldKeyer.h"

#include <utility>

#include "dialer/TelNumber.h"

namespace radio {

namespace {

using namespace std::chrono_literals;

// rigctld answers a local dummy in a millisecond and a real rig within a
// few hundred; longer means it is stuck, and the pass must not wait for it.
constexpr auto kConnectWait = 2s;
constexpr auto kAnswerWait = 2s;

}  // namespace

RigctldKeyer::RigctldKeyer(std::string address) : address_(std::move(address))
{}

std::string RigctldKeyer::open()
{
    if (const std::string why = line_.connect(address_, kConnectWait); !why.empty())
        return "rigctld at " + address_ + ": " + why;
    return {};
}

std::string RigctldKeyer::command(const std::string& text, std::string& reply)
{
    // A connection rigctld dropped (restarted, timed out) is made again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!line_.connected()) {
            if (const std::string why = open(); !why.empty())
                return why;
        }
        if (const std::string why = line_.ask(text, reply, kAnswerWait); why.empty())
            return {};
        else if (attempt == 1)
            return "rigctld at " + address_ + ": " + why;
    }
    return {};
}

std::string RigctldKeyer::set(bool keyed)
{
    std::string reply;
    if (const std::string why = command(keyed ? "T 1" : "T 0", reply); !why.empty())
        return why;
    if (reply != "RPRT 0")
        return "rigctld at " + address_ + " refused: " + dialer::PrintableExcerpt(reply);
    return {};
}

std::optional<bool> RigctldKeyer::keyed()
{
    std::string reply;
    if (!command("t", reply).empty())
        return std::nullopt;
    if (reply == "0")
        return false;
    if (!reply.empty() && reply.front() >= '1' && reply.front() <= '3')
        return true;
    return std::nullopt;
}

}  // namespace radio
