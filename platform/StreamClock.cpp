#include "platform/StreamClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

double seconds(StreamClock::Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The loop starts wide so it locks within a few callbacks of the stream opening
// (the first callbacks come in a burst while the server's buffer fills), then
// narrows so that one callback's jitter moves the line by a fraction of a per cent.
constexpr double kWideBandwidthHz = 8.0;
constexpr double kNarrowBandwidthHz = 0.5;
constexpr int kNarrowAfterUpdates = 200;
// A callback this far off the line means the stream stalled or restarted: start over.
constexpr double kResetAfterSeconds = 0.1;
// A sound card's clock is within a fraction of a per cent of nominal; a few per cent
// covers drivers that pace themselves by sleeping (disk, dummy).
constexpr double kMaxRateDeviation = 0.08;

}  // namespace

StreamClock::StreamClock(double rate) : nominalSecondsPerFrame_(1.0 / rate), secondsPerFrame_(1.0 / rate) {}

void StreamClock::update(Clock::time_point now, std::int64_t frame)
{
    const double t = seconds(now);
    const std::int64_t advanced = frame - anchorFrame_;
    if (started_ && advanced > 0) {
        const double predicted = anchorSeconds_ + advanced * secondsPerFrame_;
        const double error = t - predicted;
        if (std::abs(error) < kResetAfterSeconds) {
            const double bandwidth = updates_ < kNarrowAfterUpdates ? kWideBandwidthHz : kNarrowBandwidthHz;
            const double omega = 2 * std::numbers::pi * bandwidth * advanced * nominalSecondsPerFrame_;
            const double b = std::min(1.0, std::numbers::sqrt2 * omega);
            const double c = omega * omega;
            anchorSeconds_ = predicted + b * error;
            anchorFrame_ = frame;
            secondsPerFrame_ += c * error / advanced;
            secondsPerFrame_ = std::clamp(secondsPerFrame_, nominalSecondsPerFrame_ * (1 - kMaxRateDeviation),
                                          nominalSecondsPerFrame_ * (1 + kMaxRateDeviation));
            lastError_ = error;
            ++updates_;
            return;
        }
    }
    started_ = true;
    updates_ = 0;
    anchorSeconds_ = t;
    anchorFrame_ = frame;
    secondsPerFrame_ = nominalSecondsPerFrame_;
    lastError_ = 0;
}

double StreamClock::frameAt(Clock::time_point t) const
{
    return anchorFrame_ + (seconds(t) - anchorSeconds_) / secondsPerFrame_;
}

StreamClock::Clock::time_point StreamClock::timeOf(double frame) const
{
    const double t = anchorSeconds_ + (frame - anchorFrame_) * secondsPerFrame_;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
}

}  // namespace platform
