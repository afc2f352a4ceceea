// SPDX-License-Identifier: GPL-3.0-or-later
// How long `kalvoro --wav` takes for a sixteen-key sequence against the time
// the sequence lasts when played: the whole program, started afresh each run
// (start-up, reading the tones, rendering, the atomic write), and the
// rendering alone in this process. Prints figures; never fails on time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/BenchStats.h"
#include "dialer/DialCommand.h"
#include "dialer/KeyLetter.h"
#include "platform/ProgramDir.h"
#include "platform/ToneRender.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSequence = "1234567890ABCD*#";
constexpr int kRuns = 20;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of the program; false when it did not end with status 0.
bool runProgram(const std::string& file)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(KALVORO_PROGRAM, KALVORO_PROGRAM, "--wav", file.c_str(), kSequence, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kalvoro-wav-bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "dial.wav").string();

    std::vector<double> whole;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        if (!runProgram(file)) {
            std::fprintf(stderr, "kalvoro --wav failed\n");
            return 1;
        }
        whole.push_back(secondsSince(start));
    }
    const double heardSeconds = static_cast<double>(std::filesystem::file_size(file) - 44) / 2.0 / platform::kToneRate;

    // The rendering alone: the tones read once, as the program reads them.
    const auto planned = dialer::PlanSequence(kSequence, dialer::kDefaultDelaySteps);
    const dialer::SendPlan& plan = std::get<dialer::SendPlan>(planned);
    std::vector<platform::TimedTone> tones;
    for (const dialer::PlannedTone& tone : plan.tones) {
        auto samples = platform::ReadMonoTone(dialer::SoundFilePath(platform::ProgramDir(), tone.display));
        tones.push_back({std::make_shared<const std::vector<float>>(std::move(*samples)), tone.at});
    }
    std::vector<double> render;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        const std::vector<std::int16_t> samples = platform::RenderTones(tones, platform::kRenderTail);
        const std::string bytes = platform::EncodeWav16Mono(samples, platform::kToneRate);
        render.push_back(secondsSince(start));
        if (bytes.size() != std::filesystem::file_size(file))
            return 1;
    }
    std::filesystem::remove_all(folder);

    const double wholeMedian = bench::median(whole);
    const double renderMedian = bench::median(render);
    std::printf("--wav of \"%s\" (delay 18): lasts %.3f s when played\n", kSequence, heardSeconds);
    std::printf("  whole program: median %.1f ms (min %.1f, max %.1f) over %d runs = %.1f%% of real time, "
                "%.0fx faster\n",
                wholeMedian * 1e3, *std::min_element(whole.begin(), whole.end()) * 1e3,
                *std::max_element(whole.begin(), whole.end()) * 1e3, kRuns, 100.0 * wholeMedian / heardSeconds,
                heardSeconds / wholeMedian);
    std::printf("  rendering and encoding alone: median %.2f ms = %.2f%% of real time\n", renderMedian * 1e3,
                100.0 * renderMedian / heardSeconds);
    return 0;
}
