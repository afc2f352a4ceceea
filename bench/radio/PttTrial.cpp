// SPDX-License-Identifier: GPL-3.0-or-later
// A user's trial of keying: the program's --send, keyed through a private
// rigctld's dummy rig, pass after pass beside busy loops, heard at a private
// PulseAudio server's sink while the rig is asked "t" all along. For each
// pass: whether it was keyed and released once, how long before its first
// tone and after its last, and whether it decoded as sent. Run it as an
// ordinary user: runuser -u nobody -- bin/bench_ptt_trial.
// Usage: bench_ptt_trial [PASSES] [BUSY-LOOPS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BusyLoops.h"
#include "ChildProcess.h"
#include "DummyRig.h"
#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int loops = argc > 2 ? std::atoi(argv[2]) : 10;
    char name[] = "/tmp/kalvoro-ptt-trial-XXXXXX";
    if (::mkdtemp(name) == nullptr)
        return 1;
    const fs::path folder = name;
    int good = 0;
    {
        radiotest::DummyRig rig;
        soundtest::SoundServer server(soundtest::ServerKind::PulseAudio, folder);
        if (rig.address().empty() || !server.start()) {
            std::printf("cannot run here: %s%s\n", rig.why().c_str(), server.why().c_str());
            fs::remove_all(folder);
            return 0;
        }
        std::vector<std::string> env = server.clientEnvironment();
        env.push_back("PULSE_CLIENTCONFIG=" + (folder / "home" / "client.conf").string());
        env.push_back("PULSE_COOKIE=" + (folder / "home" / "cookie").string());
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        server.holdSinkAwake();
        soundtest::MonitorRecording recording(server);
        std::this_thread::sleep_for(1500ms);
        bench::BusyLoops busy(loops);
        const std::string sequence = "1234567890ABCD*#";
        for (int pass = 1; pass <= passes; ++pass) {
            radiotest::KeyWatch watch(rig.address());
            soundtest::ChildOptions options;
            options.argv = {KALVORO_PROGRAM, "--send", sequence, "--ptt", "rigctld:" + rig.address()};
            options.env = env;
            const auto from = Clock::now();
            const int status = soundtest::ChildProcess::run(options, 60s);
            const auto ended = Clock::now();
            std::this_thread::sleep_for(300ms);
            const auto changes = watch.changes();
            const std::vector<int16_t> heard = recording.piece(from - 100ms, ended + 200ms);
            const size_t offset = recording.indexAt(from - 100ms);
            const auto tones = soundtest::findTones(heard, soundtest::MonitorRecording::kRate);
            const std::string decoded = soundtest::decodeDtmf48k(heard);
            const bool once = watch.first() == 0 && changes.size() == 2 && changes[0].keyed && !changes[1].keyed;
            long long before = -1;
            long long after = -1;
            if (once && !tones.empty()) {
                before = msBetween(changes[0].at, recording.timeOf(offset + tones.front().start));
                after = msBetween(recording.timeOf(offset + tones.back().end), changes[1].at);
            }
            const bool inside = before >= 0 && after >= 0;
            const bool ok = status == 0 && once && inside && decoded == "1234567890ABCD*#";
            good += ok ? 1 : 0;
            std::printf("pass %2d: status %d, %s, keyed %lld ms before the first tone, released %lld ms after the "
                        "last, heard %s%s\n",
                        pass, status, once ? "keyed and released once" : "NOT keyed and released once", before, after,
                        decoded.c_str(), ok ? "" : "  <- FAULT");
            std::fflush(stdout);
        }
        recording.finish();
    }
    std::printf("%d of %d passes keyed and released around every tone, beside %d busy loops\n", good, passes, loops);
    fs::remove_all(folder);
    return 0;
}
