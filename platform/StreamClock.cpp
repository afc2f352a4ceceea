// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StreamClock.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double seconds(StreamClock::Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The first callbacks come in a burst while the server's buffer fills; they say
// nothing about the stream's pace.
constexpr int kSkipAtStart = 20;
// A callback this far off the line means the stream stalled or restarted: start over.
constexpr double kResetAfterSeconds = 0.1;
// A sound card's clock is within a fraction of a per cent of nominal; a few per cent
// covers the disk driver, which paces itself by sleeping. SDL's dummy driver falls
// much further behind; its tones rely on the service's limit on how long a sound
// waits for its frame.
constexpr double kMaxRateDeviation = 0.08;
// Fewer points than this give the slope too little to go on: it stays nominal.
constexpr std::size_t kPointsForSlope = 50;
// How early callbacks come needs fewer: a burst pattern shows within a few.
constexpr std::size_t kPointsForEarliest = 8;

}  // namespace

StreamClock::StreamClock(double rate) : nominalSecondsPerFrame_(1.0 / rate), secondsPerFrame_(1.0 / rate)
{}

void StreamClock::update(Clock::time_point now, std::int64_t frame)
{
    const double t = seconds(now);
    if (started_) {
        const double predicted = baseSeconds_ + intercept_ + secondsPerFrame_ * double(frame - baseFrame_);
        if (std::abs(t - predicted) > kResetAfterSeconds && count_ > 0) {
            started_ = false;
            skipped_ = kSkipAtStart;  // a stall, not a new stream: no burst to wait out
        }
    }
    if (!started_) {
        started_ = true;
        baseSeconds_ = t;
        baseFrame_ = frame;
        count_ = 0;
        next_ = 0;
        intercept_ = 0;
        earliest_ = 0;
        secondsPerFrame_ = nominalSecondsPerFrame_;
    }
    if (skipped_ < kSkipAtStart) {
        // Until the burst is over the line simply follows the callbacks.
        ++skipped_;
        baseSeconds_ = t;
        baseFrame_ = frame;
        return;
    }
    times_[next_] = t - baseSeconds_;
    frames_[next_] = double(frame - baseFrame_);
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    refit();
}

void StreamClock::refit()
{
    double meanT = 0, meanF = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        meanT += times_[i];
        meanF += frames_[i];
    }
    meanT /= double(count_);
    meanF /= double(count_);
    double slope = nominalSecondsPerFrame_;
    if (count_ >= kPointsForSlope) {
        double sff = 0, sft = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            const double df = frames_[i] - meanF;
            sff += df * df;
            sft += df * (times_[i] - meanT);
        }
        if (sff > 0)
            slope = std::clamp(sft / sff, nominalSecondsPerFrame_ * (1 - kMaxRateDeviation),
                               nominalSecondsPerFrame_ * (1 + kMaxRateDeviation));
    }
    secondsPerFrame_ = slope;
    intercept_ = meanT - slope * meanF;
    earliest_ = 0;
    if (count_ >= kPointsForEarliest) {
        for (std::size_t i = 0; i < count_; ++i)
            earliest_ = std::max(earliest_, intercept_ + slope * frames_[i] - times_[i]);
    }
}

double StreamClock::frameAt(Clock::time_point t) const
{
    return double(baseFrame_) + (seconds(t) - baseSeconds_ - intercept_) / secondsPerFrame_;
}

StreamClock::Clock::time_point StreamClock::timeOf(double frame) const
{
    const double t = baseSeconds_ + intercept_ + (frame - double(baseFrame_)) * secondsPerFrame_;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
}

}  // namespace platform
