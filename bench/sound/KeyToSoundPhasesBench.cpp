// SPDX-License-Identifier: GPL-3.0-or-later
// Key press to sound over a quiet, a loaded and a quiet spell again: single
// keys as direct mode plays them, 1.2 s apart, through a private PipeWire (or
// PulseAudio) server, recorded at the sink's monitor. Prints, for each spell,
// the first, last, median and p99 key-to-sound, tones not heard, the signs of
// the server missing its cycle and the cycle the stream settled on: whether a
// busy spell leaves the latency climbed once it is over.
// Usage: bench_key_to_sound_phases [presses per spell] [--load N] [--server pulseaudio]
// Run it as an ordinary user (runuser -u nobody --) for what a desktop meets.
// Prints figures only; never passes or fails on time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HeardTones.h"
#include "bench/BusyLoops.h"
#include "dialer/KeyLetter.h"
#include "platform/ProgramDir.h"

namespace {

using namespace std::chrono_literals;
using platform::SoundService;

constexpr auto kGap = 1200ms;
// A tone heard later than this after its key counts as not heard.
constexpr auto kHeardWithin = 1100ms;

struct Spell {
    const char* name;
    bool loaded;
    std::vector<double> latencies;
    int missing = 0;
    std::uint64_t misses = 0;
    std::chrono::milliseconds cycle{0};
    std::uint64_t catchUps = 0;
};

// Where the tone of a key pressed at `call` starts in the recording, or -1.
long heardStart(const soundtest::MonitorRecording& recording, bench::Clock::time_point call,
                const std::vector<int16_t>& sound)
{
    const std::vector<int16_t>& x = recording.samples();
    const size_t from = std::min(x.size(), recording.indexAt(call));
    const size_t to = std::min(x.size(), from + static_cast<size_t>(48 * kHeardWithin.count()));
    for (size_t k = from; k < to; ++k)
        if (std::abs(static_cast<int>(x[k])) >= 1000)
            return static_cast<long>(soundtest::alignOnset(x, k, sound, 240));
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    int presses = 20;
    int load = 4;
    soundtest::ServerKind kind = soundtest::ServerKind::PipeWire;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc)
            load = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc)
            kind = std::strcmp(argv[++i], "pulseaudio") == 0 ? soundtest::ServerKind::PulseAudio
                                                             : soundtest::ServerKind::PipeWire;
        else
            presses = std::atoi(argv[i]);
    }
    bench::PrivateServer server("phases", kind);
    if (!server.running())
        return 1;
    const std::string keys = "159D";
    std::vector<std::string> paths;
    std::vector<std::vector<int16_t>> sounds;
    for (const char k : keys) {
        paths.push_back(dialer::SoundFilePath(platform::ProgramDir(), k));
        sounds.push_back(soundtest::readWav(paths.back()).samples);
    }
    SoundService service;
    if (!service.waitForDevice(10s)) {
        std::fprintf(stderr, "the service found no device\n");
        return 1;
    }
    soundtest::MonitorRecording recording(*server);
    std::this_thread::sleep_for(2500ms);

    std::printf("%s, uid %d, %d presses a spell %lld ms apart, %d busy loops in the loaded spell\n",
                soundtest::serverName(kind), static_cast<int>(getuid()), presses, static_cast<long long>(kGap.count()),
                load);
    Spell spells[] = {{"quiet", false}, {"loaded", true}, {"quiet again", false}};
    std::vector<std::pair<bench::Clock::time_point, size_t>> calls[3];
    for (int s = 0; s < 3; ++s) {
        const std::vector<pid_t> busy = bench::startBusyLoops(spells[s].loaded ? load : 0);
        const auto missesBefore = service.onsetStats().serverMisses;
        const auto catchUpsBefore = service.onsetStats().serverCatchUps;
        for (int i = 0; i < presses; ++i) {
            const size_t key = static_cast<size_t>(i) % keys.size();
            calls[s].emplace_back(bench::Clock::now(), key);
            service.play(paths[key]);
            std::this_thread::sleep_until(calls[s].back().first + kGap);
        }
        spells[s].misses = service.onsetStats().serverMisses - missesBefore;
        spells[s].cycle = service.onsetStats().serverCycle;
        spells[s].catchUps = service.onsetStats().serverCatchUps - catchUpsBefore;
        bench::stopBusyLoops(busy);
    }
    std::this_thread::sleep_for(1500ms);
    recording.finish();

    for (int s = 0; s < 3; ++s) {
        Spell& spell = spells[s];
        for (const auto& [call, key] : calls[s]) {
            const long start = heardStart(recording, call, sounds[key]);
            if (start < 0)
                ++spell.missing;
            else
                spell.latencies.push_back(bench::ms(recording.timeOf(static_cast<size_t>(start)) - call));
        }
        if (spell.latencies.empty()) {
            std::printf("%-12s no tone heard\n", spell.name);
            continue;
        }
        std::printf("%-12s key to sound: first %.0f ms, last %.0f ms, median %.0f ms, p99 %.0f ms; "
                    "%d not heard; server missed its cycle %llu times, caught up %llu times, cycle now %lld ms\n",
                    spell.name, spell.latencies.front(), spell.latencies.back(), bench::median(spell.latencies),
                    bench::percentile(spell.latencies, 0.99), spell.missing,
                    static_cast<unsigned long long>(spell.misses), static_cast<unsigned long long>(spell.catchUps),
                    static_cast<long long>(spell.cycle.count()));
    }
    return 0;
}
