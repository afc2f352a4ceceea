// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both sound benchmarks share: a private sound server with the service
// in either timing on it, and where tones start in a recording of the sink.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "bench/BenchStats.h"
#include "platform/SoundService.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline const char* timingName(platform::SoundService::Timing timing)
{
    switch (timing) {
    case platform::SoundService::Timing::Ahead: return "written ahead into the server's queue";
    case platform::SoundService::Timing::Exact: return "SDL, exact start, 6 ms buffer";
    case platform::SoundService::Timing::NextBuffer: break;
    }
    return "SDL, next buffer, 10 ms";
}

// The private server, started once for the whole benchmark, in a folder of its
// own that goes with it.
class PrivateServer {
public:
    explicit PrivateServer(const char* benchName, soundtest::ServerKind kind = soundtest::ServerKind::PulseAudio)
        : root_(std::filesystem::temp_directory_path() /
                ("kalvoro-" + std::string(benchName) + "-" + std::to_string(getpid()))),
          server_(std::make_unique<soundtest::SoundServer>(kind, root_))
    {
        if (server_->start())
            server_->useForThisProcess();
        else
            std::fprintf(stderr, "no private %s server: %s\n", soundtest::serverName(kind), server_->why().c_str());
    }
    ~PrivateServer()
    {
        server_.reset();
        std::filesystem::remove_all(root_);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool running() const { return server_->why().empty(); }
    soundtest::SoundServer& operator*() { return *server_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<soundtest::SoundServer> server_;
};

// Where each tone starts in the recording: the first loud sample after its call
// (the recording's clock errs early, never late), refined to the sample by
// matching the sound file. -1 where none was found.
inline std::vector<long> toneStarts(const soundtest::MonitorRecording& recording,
                                    const std::vector<Clock::time_point>& calls,
                                    const std::vector<std::vector<int16_t>>& sounds)
{
    const std::vector<int16_t>& x = recording.samples();
    std::vector<long> starts;
    for (size_t i = 0; i < calls.size(); ++i) {
        const size_t from = std::min(x.size(), recording.indexAt(calls[i]));
        const size_t to = std::min(x.size(), from + 48000 / 10);
        long found = -1;
        for (size_t k = from; k < to; ++k)
            if (std::abs(static_cast<int>(x[k])) >= 1000) {
                found = static_cast<long>(soundtest::alignOnset(x, k, sounds[i], 240));
                break;
            }
        starts.push_back(found);
    }
    return starts;
}

}  // namespace bench
