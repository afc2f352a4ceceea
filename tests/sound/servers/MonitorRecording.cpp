// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonitorRecording.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace soundtest {

using namespace std::chrono_literals;

namespace {

// How much the recording stream asks the server to buffer. PulseAudio's null sink
// renders ahead by the smallest latency any stream asks for, so a short one keeps
// its monitor close to the sink. PipeWire instead runs the whole graph at the
// quantum the shortest stream asks for: at 20 ms a 24 ms playback stream is left
// one quantum of slack and even a plain pacat runs dry a few times a minute here,
// so the recording there asks for no more than the playback needs.
int latencyMs(ServerKind kind)
{
    return kind == ServerKind::PulseAudio ? 20 : 100;
}

}  // namespace

MonitorRecording::MonitorRecording(const SoundServer& server, const std::string& sink)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    ChildOptions options;
    options.argv = {findProgram("parec"),
                    "--latency-msec=" + std::to_string(latencyMs(server.kind())),
                    "--raw",
                    "--format=s16le",
                    "--rate=48000",
                    "--channels=1",
                    "--stream-name=monitor recording",
                    "--device=" + sink + ".monitor"};
    options.env = server.clientEnvironment();
    options.stdoutPipe = fds[1];
    parec_ = ChildProcess(options);
    ::close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] { read(fd); });
}

MonitorRecording::~MonitorRecording()
{
    finish();
}

void MonitorRecording::read(int fd)
{
    std::vector<char> buffer(1 << 14);
    std::vector<char> carry;
    size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        const auto now = Clock::now();
        if (got <= 0)
            break;
        carry.insert(carry.end(), buffer.begin(), buffer.begin() + got);
        const size_t whole = carry.size() / 2;
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < whole; ++i)
            samples_.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(carry[2 * i]) |
                                                         (static_cast<unsigned char>(carry[2 * i + 1]) << 8)));
        carry.erase(carry.begin(), carry.begin() + static_cast<long>(whole * 2));
        total += whole;
        const auto startIfThisWasPrompt =
            now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(total) / kRate));
        start_ = std::min(start_, startIfThisWasPrompt);
        arrivals_.push_back({now, total, startIfThisWasPrompt});
    }
    ::close(fd);
}

void MonitorRecording::finish()
{
    if (finished_)
        return;
    finished_ = true;
    parec_.stop(SIGTERM, 1000ms);
    if (reader_.joinable())
        reader_.join();
}

namespace {

// How far around a time the pieces that arrived tell where the recording is,
// and how much later than its start they must put it to be believed: a piece
// comes a block or two after it was played, the server's own block size.
constexpr auto kNear = 1s;
constexpr auto kBehind = 20ms;

}  // namespace

MonitorRecording::Clock::time_point MonitorRecording::startNearTime(Clock::time_point t) const
{
    auto best = Clock::time_point::max();
    for (const Arrival& a : arrivals_)
        if (a.at >= t && a.at <= t + kNear)
            best = std::min(best, a.startIfPrompt);
    // A time the recording has not yet passed by a second: the last second's pieces.
    if (best == Clock::time_point::max() && !arrivals_.empty())
        for (const Arrival& a : arrivals_)
            if (a.at >= arrivals_.back().at - kNear)
                best = std::min(best, a.startIfPrompt);
    return best != Clock::time_point::max() && best - start_ > kBehind ? best : start_;
}

MonitorRecording::Clock::time_point MonitorRecording::startNearSample(std::size_t index) const
{
    auto best = Clock::time_point::max();
    for (const Arrival& a : arrivals_)
        if (a.total >= index && a.total <= index + static_cast<std::size_t>(kRate))
            best = std::min(best, a.startIfPrompt);
    return best != Clock::time_point::max() && best - start_ > kBehind ? best : start_;
}

MonitorRecording::Clock::time_point MonitorRecording::timeOf(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    return startNearSample(index) +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(index) / kRate));
}

std::size_t MonitorRecording::indexAt(Clock::time_point t) const
{
    std::lock_guard lock(mutex_);
    return indexAtLocked(t);
}

std::size_t MonitorRecording::indexAtLocked(Clock::time_point t) const
{
    const double seconds = std::chrono::duration<double>(t - startNearTime(t)).count();
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::ceil(seconds * kRate));
}

std::vector<std::int16_t> MonitorRecording::piece(Clock::time_point from, Clock::time_point to) const
{
    const auto deadline = Clock::now() + 1s;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            const std::size_t begin = std::min(samples_.size(), indexAtLocked(from));
            const std::size_t end = indexAtLocked(to);
            if (end <= samples_.size() || Clock::now() > deadline)
                return {samples_.begin() + static_cast<long>(begin),
                        samples_.begin() + static_cast<long>(std::max(begin, std::min(end, samples_.size())))};
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace soundtest
