// SPDX-License-Identifier: GPL-3.0-or-later
// Key press to sound: from the call of play() (reading and converting the file
// included) to the tone's first sample at a private PulseAudio server's null sink,
// found in a recording of its monitor; and to the tone's first sample entering the
// stream. Both timings of the service in one run. Plays come at random gaps, so
// they fall on every phase of the device buffer.
// Prints figures only; never passes or fails on time.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HeardTones.h"
#include "platform/ProgramDir.h"

namespace {

using namespace std::chrono_literals;
using platform::SoundService;

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int playsPerRun = argc > 2 ? std::atoi(argv[2]) : 40;
    bench::PrivateServer server("latency");
    if (!server.running())
        return 1;
    const std::string files[] = {platform::ProgramDir() + "1.wav", platform::ProgramDir() + "9.wav"};
    const std::vector<int16_t> sounds[] = {soundtest::readWav(files[0]).samples, soundtest::readWav(files[1]).samples};

    for (const auto timing : {SoundService::Timing::NextBuffer, SoundService::Timing::Exact}) {
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> gapUs(160000, 220000);
        std::vector<double> sinkMedians, sinkP90s, streamMedians, callMedians;
        for (int run = 0; run < runs; ++run) {
            SoundService service(timing);
            if (!service.waitForDevice(10s)) {
                std::fprintf(stderr, "the service found no device\n");
                return 1;
            }
            std::this_thread::sleep_for(2500ms);  // the stream holds the sink close before recording
            soundtest::MonitorRecording recording(*server);
            std::this_thread::sleep_for(150ms);
            std::vector<bench::Clock::time_point> calls;
            std::vector<std::vector<int16_t>> played;
            std::vector<double> call, stream;
            for (int i = 0; i < playsPerRun; ++i) {
                const auto before = service.onsetStats().count;
                calls.push_back(bench::Clock::now());
                service.play(files[i % 2]);
                call.push_back(bench::ms(bench::Clock::now() - calls.back()));
                played.push_back(sounds[i % 2]);
                std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
                const auto stats = service.onsetStats();
                if (stats.count != before)
                    stream.push_back(std::chrono::duration<double, std::milli>(stats.lastLatency).count());
            }
            std::this_thread::sleep_for(150ms);
            recording.finish();
            std::vector<double> sink;
            const std::vector<long> starts = bench::toneStarts(recording, calls, played);
            for (size_t i = 0; i < starts.size(); ++i)
                if (starts[i] >= 0)
                    sink.push_back(bench::ms(recording.timeOf(static_cast<size_t>(starts[i])) - calls[i]));
            sinkMedians.push_back(bench::median(sink));
            sinkP90s.push_back(bench::percentile(sink, 0.9));
            streamMedians.push_back(bench::median(stream));
            callMedians.push_back(bench::median(call));
            std::printf("%s, run %d: %zu of %d tones at the sink; play() to sink median %.2f ms, p90 %.2f ms "
                        "(p90 - median %.2f ms), max %.2f ms; to the stream median %.2f ms; play() call %.3f ms\n",
                        bench::timingName(timing), run + 1, sink.size(), playsPerRun, sinkMedians.back(),
                        sinkP90s.back(), sinkP90s.back() - sinkMedians.back(), bench::percentile(sink, 1.0),
                        streamMedians.back(), callMedians.back());
        }
        std::printf("%s, median of %d runs: play() to sink median %.2f ms, p90 %.2f ms; to the stream %.2f ms; "
                    "play() call %.3f ms\n",
                    bench::timingName(timing), runs, bench::median(sinkMedians), bench::median(sinkP90s),
                    bench::median(streamMedians), bench::median(callMedians));
    }
    return 0;
}
