// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing and processor cost of a dial pass: how far the tone starts stray
// from steps x 10 ms, and how much processor a pass holds, with our Pause
// beside a busy-wait pause that re-reads the clock until the deadline.
// Prints figures only; usage: bench_dial [runs] [busyRuns]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchStats.h"
#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"
#include "dialer/Pause.h"

namespace {

using Clock = std::chrono::steady_clock;

// A window whose message pump has nothing to do.
class QuietWindow : public dialer::MainWindowPort {
public:
    int trackBar = 18;
    void showDisplay(const std::string&) override {}
    void showDirectMode(bool) override {}
    void showSpeed(const std::string&) override {}
    int delaySteps() const override { return trackBar; }
    void redrawDisplay() override {}
    void processMessages() override {}
    std::optional<std::string> pickFromMemory() override { return std::nullopt; }
    void closeWindow() override {}
};

void busyWaitPause(int steps)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(10) * steps;
    while (Clock::now() < deadline) {}
}

struct PassFigures {
    double worstErrorMs;  // largest |interval - steps x 10 ms| between tone starts
    double cpuRatio;      // processor time / wall time
};

PassFigures runPass(int steps, const dialer::PauseFn& pause)
{
    QuietWindow window;
    window.trackBar = steps;
    const std::string number = "1234567890ABCD*+";
    std::vector<Clock::time_point> starts;
    starts.reserve(number.size());
    dialer::DialSequence dial(
        window, [&](const std::string&) { starts.push_back(Clock::now()); }, "/", pause);
    dial.setDisplayText(number);

    const double cpu0 = bench::processSeconds();
    const auto wall0 = Clock::now();
    dial.DialNumber();
    const auto wall1 = Clock::now();
    const double cpu1 = bench::processSeconds();

    const double target = steps * 10.0;
    double worst = 0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count();
        worst = std::max(worst, std::abs(ms - target));
    }
    const double wall = std::chrono::duration<double>(wall1 - wall0).count();
    return {worst, (cpu1 - cpu0) / wall};
}

// How late the kernel wakes a sleeper: the margin Pause keeps before its
// deadline has to cover this.
void sleepOvershoot()
{
    std::vector<double> lateUs;
    for (int i = 0; i < 200; ++i) {
        const auto wake = Clock::now() + std::chrono::milliseconds(5);
        std::this_thread::sleep_until(wake);
        lateUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - wake).count());
    }
    std::printf("Wake-up lateness of a 5 ms sleep (200 sleeps), microseconds:\n");
    std::printf("  median %.0f   p90 %.0f   p99 %.0f   max %.0f\n\n", bench::median(lateUs),
                bench::percentile(lateUs, 0.9), bench::percentile(lateUs, 0.99),
                *std::max_element(lateUs.begin(), lateUs.end()));
}

// The other processes compete for the processor; the figures mean little
// without knowing how hard.
void printLoad(const char* when)
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    if (in >> one >> five)
        std::printf("Load average %s: %s (1 min), %s (5 min)\n", when, one.c_str(), five.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int busyRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    printLoad("before");
    sleepOvershoot();

    std::printf("16-key pass \"1234567890ABCD*+\"; medians over %d runs (busy wait: %d runs)\n", runs, busyRuns);
    std::printf("%-6s | %-28s | %-28s\n", "delay", "Pause (ours)", "busy-wait pause");
    std::printf("%-6s | %-13s %-14s | %-13s %-14s\n", "steps", "worst err ms", "cpu/wall %", "worst err ms",
                "cpu/wall %");
    for (int steps : {15, 18, 25}) {
        std::vector<double> err, cpu, busyErr, busyCpu;
        for (int r = 0; r < runs; ++r) {
            const auto f = runPass(steps, &dialer::Pause);
            err.push_back(f.worstErrorMs);
            cpu.push_back(f.cpuRatio * 100);
        }
        for (int r = 0; r < busyRuns; ++r) {
            const auto f = runPass(steps, &busyWaitPause);
            busyErr.push_back(f.worstErrorMs);
            busyCpu.push_back(f.cpuRatio * 100);
        }
        std::printf("%-6d | %-13.3f %-14.1f | %-13.3f %-14.1f\n", steps, bench::median(err), bench::median(cpu),
                    bench::median(busyErr), bench::median(busyCpu));
    }
    printLoad("after");
    std::printf("\nTargets: worst error <= 1 ms, cpu/wall <= 5 %% (ours).\n");
    return 0;
}
