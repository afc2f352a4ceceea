// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing as heard: 16-key passes at delays 15, 18 and 25 through a private
// PulseAudio or PipeWire server, recorded at the null sink's monitor. Prints, for each
// timing: passes not decoded exactly and tones not found (split, dropped or run
// together), heard start-to-start minus play()-to-play() (median, p99, worst),
// play() to heard start (median, p90), underruns per minute of dialing (from the
// server's log) and the processor time the program used while dialing (in passes
// of its own, without the recording).
// Usage: bench_heard_pacing [passes per delay] [--load N] [--timing ahead|exact|next] [--server pipewire]
//   --load N   N busy loops (processes of their own, ended by id) beside it
//   --server   the private server: PulseAudio (the default) or PipeWire
//   --timing   one timing only; without it, the written-ahead and the SDL exact start
// Run it as an ordinary user (runuser -u nobody --) for what a desktop meets:
// no real-time priority. Prints figures only; never passes or fails on time.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HeardTones.h"
#include "bench/BusyLoops.h"
#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"

namespace {

using namespace std::chrono_literals;
using platform::SoundService;

constexpr const char* kKeys = "1234567890ABCD*#";
constexpr int kDelays[] = {15, 18, 25};

struct Figures {
    std::vector<double> errorsByDelay[3];
    int missed = 0;
    int inexactPasses = 0;
    int passes = 0;
    std::vector<double> latencies;  // play() to heard start
    int underruns = 0;
    double dialingSeconds = 0;
    double cpuShare = 0;  // processor time per second of dialing
    std::uint64_t lateStarts = 0;
    std::uint64_t serverMisses = 0;
    std::chrono::milliseconds serverCycle{0};
};

// As the dial loop does it: play, then hold for the delay. Returns when each
// play() was called.
std::vector<bench::Clock::time_point> dialPass(SoundService& service, const std::vector<std::string>& paths, int delay)
{
    std::vector<bench::Clock::time_point> calls;
    for (const std::string& path : paths) {
        calls.push_back(bench::Clock::now());
        service.play(path);
        dialer::Pause(delay);
    }
    return calls;
}

Figures run(soundtest::SoundServer& server, SoundService::Timing timing, int passesPerDelay)
{
    Figures figures;
    std::vector<std::vector<int16_t>> sounds;
    std::vector<std::string> paths;
    for (const char* k = kKeys; *k; ++k) {
        paths.push_back(dialer::SoundFilePath(platform::ProgramDir(), *k));
        sounds.push_back(soundtest::readWav(paths.back()).samples);
    }
    SoundService service(timing);
    if (!service.waitForDevice(10s)) {
        std::fprintf(stderr, "the service found no device\n");
        std::exit(1);
    }
    // One recording for every pass, begun before the stream has held the sink
    // long enough to keep it close: a recording stream that joins and leaves at
    // every pass makes the server rewind and resize its buffers each time.
    soundtest::MonitorRecording recording(server);
    std::this_thread::sleep_for(2500ms);
    const auto logFrom = server.logSize();
    std::vector<std::vector<bench::Clock::time_point>> passes[3];
    for (int d = 0; d < 3; ++d) {
        for (int pass = 0; pass < passesPerDelay; ++pass) {
            const auto begin = bench::Clock::now();
            passes[d].push_back(dialPass(service, paths, kDelays[d]));
            figures.dialingSeconds += bench::ms(bench::Clock::now() - begin) / 1000.0;
            std::this_thread::sleep_for(300ms);
        }
    }
    recording.finish();
    for (int d = 0; d < 3; ++d) {
        for (const auto& calls : passes[d]) {
            ++figures.passes;
            const auto piece = recording.piece(calls.front() - 50ms, calls.back() + 400ms);
            if (soundtest::decodeDtmf48k(piece) != kKeys)
                ++figures.inexactPasses;
            const std::vector<long> starts = bench::toneStarts(recording, calls, sounds);
            for (size_t i = 0; i < starts.size(); ++i)
                if (starts[i] >= 0)
                    figures.latencies.push_back(bench::ms(recording.timeOf(static_cast<size_t>(starts[i])) - calls[i]));
            for (size_t i = 1; i < starts.size(); ++i) {
                if (starts[i] < 0 || starts[i - 1] < 0) {
                    ++figures.missed;
                    continue;
                }
                const double heard = (starts[i] - starts[i - 1]) * 1000.0 / soundtest::MonitorRecording::kRate;
                figures.errorsByDelay[d].push_back(heard - bench::ms(calls[i] - calls[i - 1]));
            }
        }
    }
    figures.underruns = server.underrunsSince(logFrom);
    figures.lateStarts = service.onsetStats().late;
    figures.serverMisses = service.onsetStats().serverMisses;
    figures.serverCycle = service.onsetStats().serverCycle;
    // The processor: a pass at each delay without a recording, whose reader
    // would otherwise count as ours.
    double dialing = 0;
    const double cpuBefore = bench::processSeconds();
    for (const int delay : kDelays) {
        const auto begin = bench::Clock::now();
        dialPass(service, paths, delay);
        dialing += bench::ms(bench::Clock::now() - begin) / 1000.0;
    }
    figures.cpuShare = (bench::processSeconds() - cpuBefore) / dialing;
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    // Six passes at each delay: a little under a minute of dialing per timing.
    int passes = 6;
    int load = 0;
    soundtest::ServerKind kind = soundtest::ServerKind::PulseAudio;
    std::vector<SoundService::Timing> timings = {SoundService::Timing::Ahead, SoundService::Timing::Exact};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc) {
            load = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) {
            kind = std::strcmp(argv[++i], "pipewire") == 0 ? soundtest::ServerKind::PipeWire
                                                           : soundtest::ServerKind::PulseAudio;
        } else if (std::strcmp(argv[i], "--timing") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            timings = {name == "exact"  ? SoundService::Timing::Exact
                       : name == "next" ? SoundService::Timing::NextBuffer
                                        : SoundService::Timing::Ahead};
        } else {
            passes = std::atoi(argv[i]);
        }
    }
    bench::PrivateServer server("pacing", kind);
    if (!server.running())
        return 1;
    const std::vector<pid_t> busy = bench::startBusyLoops(load);
    std::printf("%s, uid %d, %d busy loops beside it\n", soundtest::serverName(kind), static_cast<int>(getuid()), load);
    for (const auto timing : timings) {
        const Figures f = run(*server, timing, passes);
        std::printf("%s:\n", bench::timingName(timing));
        for (int d = 0; d < 3; ++d) {
            std::vector<double> absolute;
            double worst = 0;
            for (double e : f.errorsByDelay[d]) {
                absolute.push_back(std::abs(e));
                if (std::abs(e) > std::abs(worst))
                    worst = e;
            }
            std::printf("  delay %d: heard minus called start-to-start over %zu intervals: median %+.3f ms, "
                        "p99 |error| %.3f ms, worst %+.3f ms\n",
                        kDelays[d], f.errorsByDelay[d].size(), bench::median(f.errorsByDelay[d]),
                        bench::percentile(absolute, 0.99), worst);
        }
        std::printf("  underruns: %d in %.1f s of dialing = %.2f per minute; late starts %llu; tones not found %d\n",
                    f.underruns, f.dialingSeconds, f.underruns * 60.0 / f.dialingSeconds,
                    static_cast<unsigned long long>(f.lateStarts), f.missed);
        std::printf("  passes not decoded exactly: %d of %d\n", f.inexactPasses, f.passes);
        if (f.serverCycle.count() > 0)
            std::printf("  the server missed its cycle %llu times; the stream settled on %lld ms cycles\n",
                        static_cast<unsigned long long>(f.serverMisses), static_cast<long long>(f.serverCycle.count()));
        if (!f.latencies.empty())
            std::printf("  play() to heard start over %zu tones: median %.1f ms, p90 %.1f ms\n", f.latencies.size(),
                        bench::median(f.latencies), bench::percentile(f.latencies, 0.90));
        std::printf("  processor while dialing: %.2f %% of one core\n", 100.0 * f.cpuShare);
    }
    bench::stopBusyLoops(busy);
    return 0;
}
