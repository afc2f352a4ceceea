// Sound onset latency: from the call of play() (reading and converting the file
// included) to the audio callback writing the new sound's first sample for the device.
// Runs through SDL's disk driver (paced in real time, output to /dev/null).
// Prints figures only; never passes or fails on time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProgramDir.h"
#include "platform/SoundService.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int playsPerRun = argc > 2 ? std::atoi(argv[2]) : 50;
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    const std::string files[] = {platform::ProgramDir() + "1.wav", platform::ProgramDir() + "2.wav"};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> gapUs(20000, 60000);  // uncorrelated with the buffer phase

    std::vector<double> runMedians, runP90s, runPlayMedians;
    for (int run = 0; run < runs; ++run) {
        platform::SoundService service;
        if (!service.hasDevice()) {
            std::fprintf(stderr, "no audio device\n");
            return 1;
        }
        const double bufferMs = service.deviceBufferFrames() * 1000.0 / service.deviceRate();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<double> onset, call;
        int lost = 0;
        for (int i = 0; i < playsPerRun; ++i) {
            const auto before = service.onsetStats().count;
            const auto t0 = Clock::now();
            service.play(files[i % 2]);
            call.push_back(Ms(Clock::now() - t0).count());
            const auto deadline = Clock::now() + std::chrono::seconds(1);
            while (service.onsetStats().count == before && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const auto stats = service.onsetStats();
            if (stats.count == before)
                ++lost;
            else
                onset.push_back(Ms(stats.lastLatency).count());
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
        }
        runMedians.push_back(percentile(onset, 0.5));
        runP90s.push_back(percentile(onset, 0.9));
        runPlayMedians.push_back(percentile(call, 0.5));
        std::printf("run %d: %zu plays, device buffer %.2f ms; onset latency median %.2f ms, p90 %.2f ms, "
                    "max %.2f ms; play() call median %.3f ms%s\n",
                    run + 1, onset.size(), bufferMs, runMedians.back(), runP90s.back(), percentile(onset, 1.0),
                    runPlayMedians.back(), lost ? " (some onsets never seen)" : "");
    }
    std::printf("median of %d runs: onset latency median %.2f ms, p90 %.2f ms; play() call %.3f ms\n", runs,
                percentile(runMedians, 0.5), percentile(runP90s, 0.5), percentile(runPlayMedians, 0.5));
    return 0;
}
