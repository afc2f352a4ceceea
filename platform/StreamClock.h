#pragma once
// A smoothed map between the steady clock and an audio stream's frame count,
// fed with the time of each audio callback and the frame it starts at: a
// second-order delay-locked loop, so the callbacks' jitter does not reach the
// frames we compute from it.
#include <chrono>
#include <cstdint>

namespace platform {

class StreamClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit StreamClock(double rate);

    // A callback running at `now` is about to render the stream from `frame` on.
    void update(Clock::time_point now, std::int64_t frame);

    bool started() const { return started_; }
    // The stream frame whose callback time (as smoothed) is `t`; fractional.
    double frameAt(Clock::time_point t) const;
    Clock::time_point timeOf(double frame) const;
    // The callback's distance from the smoothed line at the last update, in seconds.
    double lastError() const { return lastError_; }
    double framesPerSecond() const { return 1.0 / secondsPerFrame_; }

private:
    double nominalSecondsPerFrame_;
    bool started_ = false;
    int updates_ = 0;
    double anchorSeconds_ = 0;  // steady clock, in seconds since its epoch
    std::int64_t anchorFrame_ = 0;
    double secondsPerFrame_;
    double lastError_ = 0;
};

}  // namespace platform
