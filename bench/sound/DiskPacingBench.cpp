// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly the sound service keeps time on SDL's disk driver, where the
// sound service tests listen. The tests check only what holds however busy the
// machine (the number heard, every tone once, none nearer the one before than
// the delay); this prints how near the times come on this machine, now:
// - 16-key passes at delays 15, 18 and 25, dialed from a real-time thread as
//   the tests dial, 30 ms after the device opened (as a pass that reopens the
//   output) and once the stream clock has its line (as the tests dial): heard
//   start-to-start (samples at the pace the driver really ran) minus the delay
//   and minus the spacing of the play() calls; the driver's pace; how much
//   later than the delay the dial loop called play();
// - quick presses 120 ms apart: from play() to the tone's first sample as the
//   service's stream clock reckons it, minus the start latency; late starts;
// - a tone cut by the next play() 200 ms later: where it stops, after its own
//   start, minus the spacing of the two calls; how long its fade-out takes.
// Usage: bench_disk_pacing [passes per delay] [--load N]
//   --load N   N busy loops (processes of their own, ended by id) beside it
// Prints figures only; never passes or fails on time.
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DiskCapture.h"
#include "RealtimeScope.h"
#include "SoundAnalysis.h"
#include "bench/BenchStats.h"
#include "bench/BusyLoops.h"
#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kKeys = "1234567890ABCD*#";
constexpr int kDelays[] = {15, 18, 25};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Signed differences in milliseconds: the middle, the 99th percentile of their
// size, and the most early and most late.
void printErrors(const char* what, const std::vector<double>& errors)
{
    if (errors.empty()) {
        std::printf("    %s: none measured\n", what);
        return;
    }
    std::vector<double> sizes;
    for (double e : errors)
        sizes.push_back(std::abs(e));
    std::printf("    %s over %zu: median %+.2f ms, p99 |error| %.2f ms, from %+.2f to %+.2f ms\n", what, errors.size(),
                bench::median(errors), bench::percentile(sizes, 0.99), *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()));
}

struct PassFigures {
    std::vector<double> versusDelay;  // heard start-to-start minus the delay
    std::vector<double> versusCalls;  // heard start-to-start minus the play() calls' spacing
    std::vector<double> callsLate;    // the play() calls' spacing minus the delay
    std::vector<double> pacePercent;  // the driver's samples per second, in % of its rate
    int passes = 0;
    int inexact = 0;    // not decoded as the keys dialed
    int unmatched = 0;  // passes with more or fewer tones than keys: left out of the spacing
};

bool dialPasses(int delay, int passes, Clock::duration afterOpen, PassFigures& f)
{
    std::vector<std::string> paths;
    for (const char* k = kKeys; *k; ++k)
        paths.push_back(dialer::SoundFilePath(platform::ProgramDir(), *k));
    for (int pass = 0; pass < passes; ++pass) {
        soundtest::DiskCapture capture("kalvoro-bench-pass");
        if (!capture.service().hasDevice()) {
            std::fprintf(stderr, "the disk driver did not open\n");
            return false;
        }
        const int rate = capture.service().deviceRate();
        std::vector<Clock::time_point> calls;
        std::this_thread::sleep_for(afterOpen);
        {
            soundtest::RealtimeScope realtime;
            for (const std::string& path : paths) {
                calls.push_back(Clock::now());
                capture.service().play(path);
                dialer::Pause(delay);
            }
        }
        std::this_thread::sleep_for(150ms);  // the last tone plays out
        const std::vector<int16_t> audio = capture.finish();
        const double pace = capture.samplesPerSecond();
        ++f.passes;
        f.pacePercent.push_back(100.0 * pace / rate);
        if (soundtest::decodeDtmf48k(audio) != kKeys)
            ++f.inexact;
        const std::vector<size_t> onsets = soundtest::findOnsets(audio, rate);
        if (onsets.size() != calls.size()) {
            ++f.unmatched;
            continue;
        }
        for (size_t i = 1; i < onsets.size(); ++i) {
            const double heard = static_cast<double>(onsets[i] - onsets[i - 1]) * 1000.0 / pace;
            const double called = ms(calls[i] - calls[i - 1]);
            f.versusDelay.push_back(heard - delay * 10.0);
            f.versusCalls.push_back(heard - called);
            f.callsLate.push_back(called - delay * 10.0);
        }
    }
    return true;
}

struct PressFigures {
    std::vector<double> beyondLatency;  // the stream clock's latency minus the start latency
    std::uint64_t started = 0;
    std::uint64_t late = 0;
    double startLatencyMs = 0;
    double bufferMs = 0;
};

bool quickPresses(int presses, PressFigures& f)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    soundtest::RealtimeScope realtime;
    platform::SoundService service;
    if (!service.waitForDevice(5s)) {
        std::fprintf(stderr, "the disk driver did not open\n");
        return false;
    }
    std::this_thread::sleep_for(500ms);  // the stream clock has its line by then
    const std::string keys = "1#5";
    for (int i = 0; i < presses; ++i) {
        const std::uint64_t before = service.onsetStats().count;
        const auto latency = service.startLatency();
        service.play(dialer::SoundFilePath(platform::ProgramDir(), keys[static_cast<size_t>(i) % keys.size()]));
        std::this_thread::sleep_for(120ms);
        const auto stats = service.onsetStats();
        if (stats.count > before)
            f.beyondLatency.push_back(ms(stats.lastLatency - latency));
    }
    const auto stats = service.onsetStats();
    f.started = stats.count;
    f.late = stats.late;
    f.startLatencyMs = ms(service.startLatency());
    f.bufferMs = service.deviceBufferFrames() * 1000.0 / service.deviceRate();
    return true;
}

struct CutFigures {
    std::vector<double> cutAfterCall;  // where the old tone's fade begins, minus the calls' spacing
    std::vector<double> fadeMs;
};

bool toneCuts(const fs::path& dir, int runs, CutFigures& f)
{
    constexpr double kAmp = 16000;
    constexpr int kRate = 48000;
    const auto writeLongTone = [&](const std::string& path, double freq) {
        std::vector<int> samples;
        for (int i = 0; i < kRate; ++i)  // 1 s
            samples.push_back(static_cast<int>(std::lround(kAmp * std::sin(2 * M_PI * freq * i / kRate))));
        soundtest::writeWav(path, kRate, 1, 16, samples);
    };
    const std::string oldTone = (dir / "old.wav").string();
    const std::string newTone = (dir / "new.wav").string();
    writeLongTone(oldTone, 1000.0);
    writeLongTone(newTone, 2000.0);
    for (int run = 0; run < runs; ++run) {
        soundtest::DiskCapture capture("kalvoro-bench-cut");
        if (!capture.service().hasDevice()) {
            std::fprintf(stderr, "the disk driver did not open\n");
            return false;
        }
        Clock::time_point first, second;
        {
            soundtest::RealtimeScope realtime;
            first = Clock::now();
            capture.service().play(oldTone);
            std::this_thread::sleep_for(200ms);
            second = Clock::now();
            capture.service().play(newTone);
            std::this_thread::sleep_for(200ms);
        }
        const std::vector<int16_t> audio = capture.finish();
        // The old tone's level in 2 ms windows every 0.25 ms, as the tests read it.
        const size_t win = 96, step = 12;
        std::vector<double> level;
        for (size_t at = 0; at + win <= audio.size(); at += step)
            level.push_back(soundtest::amplitudeAt(&audio[at], win, kRate, 1000.0));
        size_t lastLoud = level.size();
        for (size_t i = 0; i < level.size(); ++i)
            if (level[i] > 0.9 * kAmp)
                lastLoud = i;
        const std::vector<size_t> onsets = soundtest::findOnsets(audio, kRate);
        if (lastLoud == level.size() || onsets.empty())
            continue;
        size_t gone = lastLoud;
        while (gone < level.size() && level[gone] > 0.02 * kAmp)
            ++gone;
        // The last window at full level ends about where the fade begins.
        const double cutSample = static_cast<double>(lastLoud * step + win);
        const double heard = (cutSample - static_cast<double>(onsets.front())) * 1000.0 / capture.samplesPerSecond();
        f.cutAfterCall.push_back(heard - ms(second - first));
        f.fadeMs.push_back(static_cast<double>(gone - lastLoud) * 0.25);
    }
    return true;
}

bool realtimeGranted()
{
    soundtest::RealtimeScope realtime;
    return sched_getscheduler(0) == SCHED_RR;
}

}  // namespace

int main(int argc, char** argv)
{
    int passes = 2;
    int load = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc)
            load = std::atoi(argv[++i]);
        else
            passes = std::max(1, std::atoi(argv[i]));
    }
    const fs::path dir = fs::temp_directory_path() / ("kalvoro-disk-pacing-" + std::to_string(getpid()));
    fs::create_directories(dir);
    bool ok = true;
    {
        const bench::BusyLoops busy(load);
        std::printf("SDL disk driver; uid %d, %d busy loops beside it, real-time priority %s\n",
                    static_cast<int>(getuid()), load, realtimeGranted() ? "granted" : "refused");

        for (const auto afterOpen : {Clock::duration(30ms), Clock::duration(800ms)}) {
            std::printf("16-key passes, %d per delay, dialed %.0f ms after the device opened:\n", passes,
                        ms(afterOpen));
            for (const int delay : kDelays) {
                PassFigures f;
                ok = ok && dialPasses(delay, passes, afterOpen, f);
                std::printf("  delay %d: %d passes, %d not decoded exactly, %d with tones run together or lost; "
                            "driver pace median %.2f %%, lowest %.2f %%\n",
                            delay, f.passes, f.inexact, f.unmatched, bench::median(f.pacePercent),
                            f.pacePercent.empty() ? 0.0
                                                  : *std::min_element(f.pacePercent.begin(), f.pacePercent.end()));
                printErrors("heard start-to-start minus the delay", f.versusDelay);
                printErrors("heard start-to-start minus the calls' spacing", f.versusCalls);
                printErrors("calls' spacing minus the delay (the dial loop)", f.callsLate);
            }
        }

        PressFigures presses;
        ok = ok && quickPresses(30, presses);
        std::printf("Quick presses 120 ms apart: %llu of 30 started, %llu late; start latency %.2f ms on a %.1f ms "
                    "buffer\n",
                    static_cast<unsigned long long>(presses.started), static_cast<unsigned long long>(presses.late),
                    presses.startLatencyMs, presses.bufferMs);
        printErrors("play() to the first sample minus the start latency", presses.beyondLatency);

        CutFigures cuts;
        ok = ok && toneCuts(dir, 5, cuts);
        std::printf("A 1 s tone cut by the next play() 200 ms later, %zu runs:\n", cuts.cutAfterCall.size());
        printErrors("fade begins, after the tone's start, minus the calls' spacing", cuts.cutAfterCall);
        if (!cuts.fadeMs.empty())
            std::printf("    fade-out as seen through a 2 ms window: median %.2f ms, from %.2f to %.2f ms\n",
                        bench::median(cuts.fadeMs), *std::min_element(cuts.fadeMs.begin(), cuts.fadeMs.end()),
                        *std::max_element(cuts.fadeMs.begin(), cuts.fadeMs.end()));
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
