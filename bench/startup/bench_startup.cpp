// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up benchmark: time from process start to the first painted window, and
// peak memory, of the real program beside a bare Qt window with one button,
// measured alternately in the same run. Prints figures; never passes or fails.
//
//   bench_startup [runs]        (under xvfb-run -a for a real X server;
//                                without a display the offscreen platform is used)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchStats.h"

extern char** environ;

namespace {

struct Sample {
    double ms = 0;      // spawn to the "painted" line
    long maxRssKb = 0;  // the child's peak resident set
    bool ok = false;
};

Sample runOnce(const char* exe)
{
    Sample s;
    int out[2];
    if (pipe(out) != 0)
        return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char* argv[] = {const_cast<char*>(exe), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", exe, std::strerror(rc));
        close(out[0]);
        return s;
    }

    std::string got;
    const auto deadline = t0 + std::chrono::seconds(30);
    while (got.find("painted\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0)
            break;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
    }
    const auto t1 = std::chrono::steady_clock::now();
    s.ok = got.find("painted\n") != std::string::npos;
    if (!s.ok)
        kill(pid, SIGKILL);
    close(out[0]);

    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    s.maxRssKb = usage.ru_maxrss;
    return s;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KALVORO_EXIT_AFTER_PAINT", "1", 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("start-up benchmark: %d runs each, platform %s\n", runs,
                platform ? platform : (std::getenv("DISPLAY") ? "xcb" : "default"));

    // One warm-up run of each fills the file cache, then the two alternate.
    runOnce(KALVORO_EXE);
    runOnce(BARE_EXE);
    std::vector<double> kMs, bMs;
    std::vector<long> kRss, bRss;
    for (int i = 0; i < runs; ++i) {
        const Sample k = runOnce(KALVORO_EXE);
        const Sample b = runOnce(BARE_EXE);
        if (!k.ok || !b.ok) {
            std::printf("run %d: %s did not paint\n", i + 1, !k.ok ? "kalvoro" : "bare window");
            continue;
        }
        std::printf("run %2d: kalvoro %7.1f ms %7ld KiB   bare window %7.1f ms %7ld KiB\n", i + 1, k.ms, k.maxRssKb,
                    b.ms, b.maxRssKb);
        kMs.push_back(k.ms);
        bMs.push_back(b.ms);
        kRss.push_back(k.maxRssKb);
        bRss.push_back(b.maxRssKb);
    }
    if (kMs.empty()) {
        std::printf("no complete runs\n");
        return 1;
    }
    const double km = bench::median(kMs), bm = bench::median(bMs);
    const long kr = bench::median(kRss), br = bench::median(bRss);
    std::printf("median time to first paint: kalvoro %.1f ms, bare window %.1f ms, ratio %.2f (target <= 1.3)\n", km,
                bm, km / bm);
    std::printf("median peak memory:         kalvoro %ld KiB, bare window %ld KiB, ratio %.2f (target <= 1.3)\n", kr,
                br, double(kr) / double(br));
    return 0;
}
