// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A smoothed map between the steady clock and an audio stream's frame count,
// fed with the time of each audio callback and the frame it starts at. A sound
// server calls back with milliseconds of jitter (it asks for data in blocks of
// its own), so the map is the least-squares line through the last 512 callbacks
// (about three seconds at 6 ms): a tone's start must not move with one callback's
// timing.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform {

class StreamClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit StreamClock(double rate);

    // A callback running at `now` is about to render the stream from `frame` on.
    void update(Clock::time_point now, std::int64_t frame);

    // The stream frame whose callback time (as smoothed) is `t`; fractional.
    double frameAt(Clock::time_point t) const;
    Clock::time_point timeOf(double frame) const;
    double framesPerSecond() const { return 1.0 / secondsPerFrame_; }
    // How much earlier than the line the earliest callback in the window came,
    // in seconds (0 until the line has enough points to go on).
    double earliest() const { return earliest_; }

private:
    void refit();

    static constexpr std::size_t kWindow = 512;

    double nominalSecondsPerFrame_;
    bool started_ = false;
    int skipped_ = 0;
    // Times relative to the first callback, frames relative to its frame.
    double baseSeconds_ = 0;
    std::int64_t baseFrame_ = 0;
    std::array<double, kWindow> times_{};
    std::array<double, kWindow> frames_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    // The line: time = intercept_ + secondsPerFrame_ * frame (both relative).
    double intercept_ = 0;
    double secondsPerFrame_;
    double earliest_ = 0;
};

}  // namespace platform
