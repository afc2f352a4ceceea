// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records the private server's null sink (its monitor) with parec while it runs,
// and keeps when each piece arrived, so a recorded sample can be put on the steady
// clock: the time the sink played it, give or take the server's own block size.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "SoundServer.h"

namespace soundtest {

class MonitorRecording {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRate = 48000;

    // Records the monitor of `sink` (the server's own null sink unless another is named).
    explicit MonitorRecording(const SoundServer& server, const std::string& sink = SoundServer::kSink);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Stops recording; the samples stay readable.
    void finish();
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // When sample `index` reached the sink, on the steady clock: each piece can
    // only have arrived after it was played, so the earliest arrival (less its
    // length) marks the recording's start. A server whose graph starved on a busy
    // machine may since have fallen behind the clock (PipeWire's timer does not
    // make up cycles it missed): where the pieces that arrived near a time say
    // the recording runs later than that, they set its place there instead.
    Clock::time_point timeOf(std::size_t index) const;
    // The recording's first sample index at or after `t`.
    std::size_t indexAt(Clock::time_point t) const;
    // While recording: what the sink played from `from` to `to`, once it has
    // arrived (waiting up to a second for it).
    std::vector<std::int16_t> piece(Clock::time_point from, Clock::time_point to) const;

private:
    void read(int fd);
    // Under the lock: the recording's start as the pieces near a time, or near a
    // sample, tell it.
    Clock::time_point startNearTime(Clock::time_point t) const;
    Clock::time_point startNearSample(std::size_t index) const;
    std::size_t indexAtLocked(Clock::time_point t) const;

    ChildProcess parec_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    Clock::time_point start_ = Clock::time_point::max();
    struct Arrival {
        Clock::time_point at;
        std::size_t total;                // samples recorded with this piece
        Clock::time_point startIfPrompt;  // the start, had this piece come at once
    };
    std::vector<Arrival> arrivals_;
    bool finished_ = false;
};

}  // namespace soundtest
