// SPDX-License-Identifier: GPL-3.0-or-later
// Stalls on purpose: a helper process freezes the test program (SIGSTOP, then
// SIGCONT) for 30 to 200 ms at random moments while it dials sixteen-key passes
// through a private server, as an ordinary user (no real-time priority). Every
// pass must decode exactly, every tone heard once, none nearer the one before
// than the delay.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "tests/support/AsOrdinaryUser.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using soundtest::ServerKind;

constexpr const char* kKeys = "1234567890ABCD*#";
constexpr int kDelay = 15;
constexpr int kPasses = 20;
constexpr int kStallMs[] = {30, 60, 100, 150, 200};

struct Stall {
    int afterMs;  // from the end of the stall before
    int forMs;
};

// Every length of stall in turn, each at a random moment 200-700 ms after the
// one before, for as long as the passes take.
std::vector<Stall> stallPlan(unsigned seed, int totalMs)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gap(200, 700);
    std::vector<Stall> plan;
    for (int at = 0, i = 0; at < totalMs; ++i) {
        const Stall stall{gap(random), kStallMs[i % std::size(kStallMs)]};
        plan.push_back(stall);
        at += stall.afterMs + stall.forMs;
    }
    return plan;
}

void sleepMs(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {}
}

// A process of its own that freezes this one by the plan; only what is safe
// after fork() in a threaded program runs in it.
pid_t startFreezer(const std::vector<Stall>& plan)
{
    const pid_t target = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const Stall& stall : plan) {
            sleepMs(stall.afterMs);
            ::kill(target, SIGSTOP);
            sleepMs(stall.forMs);
            ::kill(target, SIGCONT);
        }
        ::_exit(0);
    }
    return pid;
}

void stopFreezer(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::kill(::getpid(), SIGCONT);  // never left frozen
}

// How much nearer the tone before a tone may be heard than the delay: the onset
// finder works to a millisecond or so; a tone run into the one before would be
// tens of milliseconds early.
constexpr double kSpacingToleranceMs = 2.0;

std::string dialThroughStalls(ServerKind kind, unsigned seed)
{
    char folder[] = "/tmp/kalvoro-stall-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return "no folder for the server";
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeFolder{folder};
    soundtest::SoundServer server(kind, folder);
    if (!server.start())
        return std::string(kind == ServerKind::PipeWire ? "skip: " : "") + server.why();
    server.useForThisProcess();

    platform::SoundService service;
    if (!service.waitForDevice(10s))
        return "no sound output";
    if (!service.viaSoundServer())
        return "the output does not go through the server";
    std::vector<std::string> paths;
    for (const char* k = kKeys; *k; ++k)
        paths.push_back(dialer::SoundFilePath(platform::ProgramDir(), *k));
    soundtest::MonitorRecording recording(server);
    std::this_thread::sleep_for(2500ms);

    constexpr int kRate = soundtest::MonitorRecording::kRate;
    // What is wrong with the pass heard between `from` and `to`; empty if nothing.
    const auto judge = [&](Clock::time_point from, Clock::time_point to) {
        const std::vector<int16_t> audio = recording.piece(from - 50ms, to + 50ms);
        const std::string heard = soundtest::decodeDtmf48k(audio);
        const std::vector<size_t> onsets = soundtest::findOnsets(audio, kRate);
        std::string fault;
        if (heard != kKeys)
            fault += " heard \"" + heard + "\"";
        if (onsets.size() != std::string(kKeys).size())
            fault += " " + std::to_string(onsets.size()) + " tones";
        for (size_t i = 1; i < onsets.size(); ++i) {
            const double gapMs = (onsets[i] - onsets[i - 1]) * 1000.0 / kRate;
            if (gapMs < kDelay * 10.0 - kSpacingToleranceMs)
                fault += " tone " + std::to_string(i) + " " + std::to_string(gapMs) + " ms after the one before";
        }
        return fault;
    };

    // Every pass is judged: what the user hears is all that counts, whether
    // the server starved meanwhile or not. How often it did is told.
    std::string faults;
    int serverStarved = 0;
    const pid_t freezer = startFreezer(stallPlan(seed, kPasses * 3200));
    for (int pass = 1; pass <= kPasses; ++pass) {
        const auto logFrom = server.logSize();
        const auto from = Clock::now();
        for (const std::string& path : paths) {
            service.play(path);
            dialer::Pause(kDelay);
        }
        std::this_thread::sleep_for(300ms);  // the last tone plays out
        const auto to = Clock::now();
        const std::string fault = judge(from, to);
        const bool starved = server.graphGlitchesSince(logFrom) > 0;
        serverStarved += starved ? 1 : 0;
        if (!fault.empty())
            faults += "\n  pass " + std::to_string(pass) + (starved ? " (the server starved):" : ":") + fault;
        std::this_thread::sleep_for(400ms);  // silence between the passes
    }
    stopFreezer(freezer);

    const platform::SoundService::OnsetStats stats = service.onsetStats();
    std::printf("%s: %d passes through stalls of 30-200 ms, %zu with faults, %d while the server starved, %llu "
                "tones placed late, %llu written again after arriving late, the server's cycle %lld ms after %llu "
                "signs of missed cycles\n",
                soundtest::serverName(kind), kPasses,
                static_cast<size_t>(std::count(faults.begin(), faults.end(), '\n')), serverStarved,
                static_cast<unsigned long long>(stats.late), static_cast<unsigned long long>(stats.rewritten),
                static_cast<long long>(stats.serverCycle.count()), static_cast<unsigned long long>(stats.serverMisses));
    std::fflush(stdout);
    return faults;
}

class StalledProgram : public ::testing::TestWithParam<ServerKind> {};

TEST_P(StalledProgram, EveryPassDecodesExactlyWithEveryToneOnce)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string faults = testsupport::RunAsOrdinaryUser([&] { return dialThroughStalls(GetParam(), seed); });
    if (faults.starts_with("skip: "))
        GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

std::string ServerParamName(const ::testing::TestParamInfo<ServerKind>& info)
{
    return std::string(soundtest::serverName(info.param));
}

INSTANTIATE_TEST_SUITE_P(Servers, StalledProgram, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerParamName);

}  // namespace
