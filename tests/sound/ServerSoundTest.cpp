// SPDX-License-Identifier: GPL-3.0-or-later
// The sound service through real sound servers of our own: dial passes recorded
// at the null sink's monitor and decoded by spandsp, the tones' spacing, the
// server's underruns, a server that dies, comes back or hangs, and none at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "RealtimeScope.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "dialer/DialSequence.h"
#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/PipeWireDaemon.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "tests/dialer/FakeWindow.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using soundtest::ServerKind;
using soundtest::SoundServer;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

fs::path serverRoot()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string whole = std::string(test->test_suite_name()) + "." + test->name();
    std::string name = test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // Short, as the server's socket path must fit a unix socket address, and
    // apart for each case (the instances of one test share the start of a name).
    return fs::path(KALVORO_BUILD_DIR) / "sound-servers" /
           (std::to_string(::getpid()) + "-" + name.substr(0, 18) + "-" +
            std::to_string(std::hash<std::string>{}(whole) % 100000));
}

// Removes the server's folder after the server is gone, unless the case failed
// (its log is then kept for a look). Declared before the server.
struct ServerRootCleanup {
    ~ServerRootCleanup()
    {
        if (!::testing::Test::HasFailure())
            fs::remove_all(serverRoot());
    }
};

// A null sink left idle renders far ahead; a low-latency stream held on it this
// long first (here: the service's own) makes the monitor follow the sink closely.
constexpr auto kSinkSettles = 2500ms;

// One dial pass through the dial sequence with the real Pause, with the time of
// every play() call.
struct Pass {
    std::vector<Clock::time_point> playedAt;
    std::vector<double> playMs;         // how long each play() took
    double longestPlayMs = 0;           // how long play() took at most
    std::vector<std::string> problems;  // what the pass-begins hook was told

    // How much longer than its play() and its delay the dial loop took between two
    // tones at most: the time the machine held it.
    double longestHeldMs(int delay) const
    {
        double held = 0;
        for (size_t i = 1; i < playedAt.size(); ++i)
            held = std::max(held, ms(playedAt[i] - playedAt[i - 1]) - playMs[i - 1] - delay * 10.0);
        return held;
    }
};

// The dial loop's pause keeps to its delay within a few tenths of a millisecond
// even under the sanitizers; a loop this much later was held by the machine.
constexpr double kHeldMs = 2.0;

Pass dial(platform::SoundService& service, const std::string& display, int delay,
          const std::function<void(dialer::testing::FakeWindow&)>& script = {})
{
    Pass pass;
    dialer::testing::FakeWindow window;
    window.trackBar = delay;
    dialer::DialSequence sequence(
        window,
        [&](const std::string& path) {
            pass.playedAt.push_back(Clock::now());
            service.play(path);
            pass.playMs.push_back(ms(Clock::now() - pass.playedAt.back()));
            pass.longestPlayMs = std::max(pass.longestPlayMs, pass.playMs.back());
        },
        platform::ProgramDir());
    sequence.setDisplayText(display);
    sequence.setPassBegins([&] {
        const std::string problem = service.beginPass();
        if (!problem.empty())
            pass.problems.push_back(problem);
    });
    if (script)
        script(window);
    soundtest::RealtimeScope realtime;
    sequence.DialNumber();
    return pass;
}

// Waits (up to 3 s) until the service has noticed its server is gone.
void waitUntilLost(const platform::SoundService& service)
{
    const auto deadline = Clock::now() + 3s;
    while (service.hasDevice() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
}

std::vector<int16_t> keySound(char key)
{
    return soundtest::readWav(dialer::SoundFilePath(platform::ProgramDir(), key)).samples;
}

class ServerTest : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<SoundServer>(GetParam(), serverRoot());
        if (!server_->start()) {
            if (GetParam() == ServerKind::PipeWire)
                GTEST_SKIP() << "PipeWire cannot run here: " << server_->why();
            FAIL() << server_->why();
        }
        server_->useForThisProcess();
    }
    void TearDown() override
    {
        server_.reset();
        cleanup_.reset();
    }

    std::unique_ptr<ServerRootCleanup> cleanup_ = std::make_unique<ServerRootCleanup>();
    std::unique_ptr<SoundServer> server_;
};

std::string printKind(const ::testing::TestParamInfo<ServerKind>& info)
{
    return soundtest::serverName(info.param);
}

// --- Dial passes as heard ----------------------------------------------------

struct HeardCase {
    const char* name;
    std::string display;
    int delay;
};

const HeardCase kHeardCases[] = {
    {"EveryKeyAtDelay15", "1234567890ABCD*#", 15},
    {"RepeatedKeysAtDelay15", "1155**##00DD7A39", 15},
    {"RepeatedKeysAtDelay25", "9988##**33AA0D51", 25},
};

// What one pass sounded like against its play() calls: every fault found.
struct Hearing {
    std::string decoded;
    std::vector<std::string> faults;
    double worstAgainstCalls = 0;
};

Hearing listen(const std::vector<int16_t>& audio, const HeardCase& c, const Pass& pass)
{
    constexpr double kRate = soundtest::MonitorRecording::kRate;
    // One sample is the resolution of the measurement, and the start is rounded
    // up to a whole sample.
    constexpr double kOneSampleMs = 1000.0 / kRate;
    // How far a tone as heard may be from where its play() call asked for it.
    constexpr double kFromCallsMs = 0.5;
    Hearing h;
    h.decoded = soundtest::decodeDtmf48k(audio);
    if (h.decoded != c.display)
        h.faults.push_back("heard \"" + h.decoded + "\"");
    std::vector<size_t> onsets = soundtest::findOnsets(audio, static_cast<int>(kRate));
    if (onsets.size() != c.display.size() || pass.playedAt.size() != c.display.size()) {
        h.faults.push_back(std::to_string(onsets.size()) + " tones heard");
        return h;
    }
    for (size_t i = 0; i < onsets.size(); ++i)
        onsets[i] = soundtest::alignOnset(audio, onsets[i], keySound(c.display[i]), 240);
    const double promisedMs = c.delay * 10.0;
    for (size_t i = 1; i < onsets.size(); ++i) {
        const double heardMs = (onsets[i] - onsets[i - 1]) * 1000.0 / kRate;
        const double callsMs = ms(pass.playedAt[i] - pass.playedAt[i - 1]);
        const std::string tone = "tone " + std::to_string(i) + " heard " + std::to_string(heardMs) +
                                 " ms after the one before, its play() " + std::to_string(callsMs) + " ms: ";
        if (heardMs < promisedMs - kOneSampleMs)
            h.faults.push_back(tone + "before its delay was over");
        // The sound adds nothing to the spacing of the calls...
        if (std::abs(heardMs - callsMs) > kFromCallsMs)
            h.faults.push_back(tone + "not where its play() asked");
        // ...and one slow read of a sound file (a busy machine, the sanitizers)
        // must not hide that every tone as heard starts on time: at most 2 ms
        // after its delay, unless the calls themselves were later.
        if (heardMs > std::max(promisedMs + 2.0 + 2 * kOneSampleMs, callsMs + kFromCallsMs))
            h.faults.push_back(tone + "late");
        h.worstAgainstCalls = std::max(h.worstAgainstCalls, std::abs(heardMs - callsMs));
    }
    // How closely the dial loop itself keeps to the delay holds only on an idle
    // machine; bench_dial and bench_heard_pacing measure it.
    return h;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

class HeardPass : public ServerTest {};

TEST_P(HeardPass, DecodesExactlyWithEveryToneOnItsDelayAndNoUnderrun)
{
    platform::SoundService service;
    ASSERT_TRUE(service.waitForDevice(10s));
    // One recording for every pass, begun before the sink settles: a stream that
    // joins a PipeWire graph makes its pulse layer speed the others up or down for
    // a few seconds while it evens out their buffers.
    soundtest::MonitorRecording recording(*server_);
    std::this_thread::sleep_for(kSinkSettles);

    // A shared machine now and then holds a sound server, or the stream's own
    // real-time thread, long enough that the stream runs dry, whoever plays; on
    // this kind of virtual machine that comes in spells. Through PulseAudio a pass
    // is dialed again, up to three times after the server has settled, only when
    // it has an excuse: the server logged an underrun (in the pass or the silence
    // before it), or the machine held the dial loop itself, a real-time thread that
    // otherwise keeps to its delay within a fraction of a millisecond. Nothing
    // else is forgiven, and an underrun counts against a pass only when it falls
    // inside it; the heard-pacing benchmark counts underruns per minute. PipeWire
    // 0.3's pulse layer also runs a plain pacat dry here, does not always log it,
    // and later drops as much again to catch up, so through it a pass with any
    // fault is dialed again: its run shows that our stream comes through it
    // exactly, PulseAudio's that it always does.
    const bool pipeWire = GetParam() == ServerKind::PipeWire;
    constexpr int attempts = 4;
    auto logFrom = server_->logSize();
    for (const HeardCase& c : kHeardCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> dialedAgainFor;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const auto lateBefore = service.onsetStats().late;
            const auto passLogFrom = server_->logSize();
            const auto from = Clock::now();
            const Pass pass = dial(service, c.display, c.delay);
            std::this_thread::sleep_for(200ms);  // the last tone plays out
            const auto to = Clock::now();
            const int underrunsAround = server_->underrunsSince(logFrom);
            const int underruns = server_->underrunsSince(passLogFrom);
            logFrom = server_->logSize();
            const std::uint64_t late = service.onsetStats().late - lateBefore;

            Hearing heard = listen(recording.piece(from - 100ms, to + 100ms), c, pass);
            for (const std::string& problem : pass.problems)
                heard.faults.push_back("told: " + problem);
            if (late != 0)
                heard.faults.push_back(std::to_string(late) + " tones started late by the service's own count");
            if (underruns != 0)
                heard.faults.push_back(std::to_string(underruns) + " underruns in the server log");
            const double held = pass.longestHeldMs(c.delay);
            std::this_thread::sleep_for(300ms);  // silence between the passes

            const bool excused = pipeWire || underrunsAround != 0 || held > kHeldMs;
            const bool again = excused && attempt < attempts && !heard.faults.empty();
            if (!again) {
                EXPECT_TRUE(heard.faults.empty())
                    << joined(heard.faults) << "\nafter passes dialed again for:" << joined(dialedAgainFor);
                std::printf("%s %s: heard \"%s\", worst heard spacing minus call spacing %.3f ms, "
                            "longest play() %.2f ms, dial loop held %.2f ms at most, dialed again %d times%s\n",
                            soundtest::serverName(GetParam()), c.name, heard.decoded.c_str(), heard.worstAgainstCalls,
                            pass.longestPlayMs, held, attempt - 1, joined(dialedAgainFor).c_str());
                break;
            }
            if (held > kHeldMs)
                heard.faults.push_back("the dial loop was held " + std::to_string(held) + " ms");
            if (underrunsAround != underruns)
                heard.faults.push_back(std::to_string(underrunsAround - underruns) +
                                       " underruns in the server log in the silence before");
            for (const std::string& fault : heard.faults)
                dialedAgainFor.push_back("pass " + std::to_string(attempt) + ": " + fault);
            std::this_thread::sleep_for(kSinkSettles);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, HeardPass, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         printKind);

// --- A tone that reaches the server late ---------------------------------------

// This program held between placing a tone in the server's queue and libpulse's
// thread sending it: the server has read past where the tone was to start. The
// tone is still heard whole and once, never nearer the one before than the
// delay, and the pass goes on at its spacing from it. Held before the write,
// the next key waits; held after it, the next key can be written before the
// server's reply about the late tone is read, and has to move with it.
class LateArrival : public ServerTest {};

TEST_P(LateArrival, TheToneIsHeardWholeOnceAndThePassKeepsItsSpacing)
{
    platform::SoundService service;
    ASSERT_TRUE(service.waitForDevice(10s));
    soundtest::MonitorRecording recording(*server_);
    std::this_thread::sleep_for(kSinkSettles);

    const std::string keys = "1234567890ABCD*#";
    constexpr int kDelay = 15;
    constexpr size_t kHeldTone = 5;
    constexpr double kRate = soundtest::MonitorRecording::kRate;
    struct Hold {
        const char* name;
        int holdMs;  // before the write; 0: the tone is sent with the next one
    };
    for (const Hold& hold : {Hold{"held 100 ms before the write", 100}, Hold{"held 200 ms before the write", 200},
                             Hold{"sent with the next tone", 0}}) {
        SCOPED_TRACE(hold.name);
        const auto rewrittenBefore = service.onsetStats().rewritten;
        std::vector<Clock::time_point> calls;
        const auto from = Clock::now();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i == kHeldTone && hold.holdMs > 0)
                service.holdNextServerWrite(std::chrono::milliseconds(hold.holdMs));
            if (i == kHeldTone && hold.holdMs == 0)
                service.sendNextServerToneWithTheOneAfter();
            calls.push_back(Clock::now());
            service.play(dialer::SoundFilePath(platform::ProgramDir(), keys[i]));
            dialer::Pause(kDelay);
        }
        std::this_thread::sleep_for(300ms);
        const std::vector<int16_t> audio = recording.piece(from - 100ms, Clock::now() + 100ms);

        EXPECT_EQ(soundtest::decodeDtmf48k(audio), keys);
        // PulseAudio rewinds to what it has not yet played and may take a tone
        // held before the write where it was placed; PipeWire's pulse layer has
        // read past it, and it is written again, once. A tone sent a whole
        // delay late is past both.
        const auto rewritten = service.onsetStats().rewritten - rewrittenBefore;
        if (GetParam() == ServerKind::PipeWire || hold.holdMs == 0) {
            EXPECT_EQ(rewritten, 1u);
        } else {
            EXPECT_LE(rewritten, 1u);
        }
        std::vector<size_t> onsets = soundtest::findOnsets(audio, static_cast<int>(kRate));
        ASSERT_EQ(onsets.size(), keys.size());
        for (size_t i = 0; i < onsets.size(); ++i)
            onsets[i] = soundtest::alignOnset(audio, onsets[i], keySound(keys[i]), 240);
        for (size_t i = 1; i < onsets.size(); ++i) {
            const double heardMs = (onsets[i] - onsets[i - 1]) * 1000.0 / kRate;
            EXPECT_GE(heardMs, kDelay * 10.0 - 1000.0 / kRate) << "tone " << i;
            // The held tone starts where the server read when it arrived, which
            // the server tells to within the cycle it reads in (20 ms); the one
            // after it comes back towards its own call, never nearer than the
            // delay and never later than its call's spacing from the held one
            // (how closely every tone keeps its call's spacing on time,
            // HeardPass tells).
            if (i == kHeldTone + 1) {
                EXPECT_LE(heardMs, ms(calls[i] - calls[i - 1]) + 20.0) << "tone " << i;
            }
        }
        // Long enough that the next pass keeps nothing of this one's spacing, so
        // each starts its lead after where the server reads.
        std::this_thread::sleep_for(3500ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LateArrival, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         printKind);

// --- How the server lists the stream -----------------------------------------

class StreamListing : public ServerTest {};

TEST_P(StreamListing, CarriesTheProgramsNameStreamNameAndIcon)
{
    platform::SoundService service;
    ASSERT_TRUE(service.waitForDevice(10s));
    std::string listing;
    ASSERT_EQ(server_->pactl({"list", "sink-inputs"}, &listing), 0) << listing;
    EXPECT_NE(listing.find("application.name = \"Kalvoro\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("media.name = \"Touch tones\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("application.icon_name = \"kalvoro\""), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Servers, StreamListing, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         printKind);

// --- An idle window --------------------------------------------------------

class IdleStream : public ServerTest {};

TEST_P(IdleStream, StopsWakingAnyoneAndTheFirstToneAfterIsHeardWithinItsLeadAnd60Ms)
{
    server_->holdSinkAwake();
    platform::SoundService service;
    ASSERT_TRUE(service.waitForDevice(10s));
    ASSERT_TRUE(service.viaSoundServer());
    soundtest::MonitorRecording recording(*server_);
    // A few seconds of silence: the stream is corked and the server stops asking.
    std::this_thread::sleep_for(6s);
    EXPECT_TRUE(service.idle());
    const std::uint64_t requests = service.serverRequests();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(service.serverRequests(), requests);

    const Pass pass = dial(service, "1234", 15);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(service.idle());
    const auto audio = recording.piece(pass.playedAt.front() - 100ms, pass.playedAt.back() + 300ms);
    EXPECT_EQ(soundtest::decodeDtmf48k(audio), "1234");
    const std::vector<size_t> onsets = soundtest::findOnsets(audio, soundtest::MonitorRecording::kRate);
    ASSERT_EQ(onsets.size(), 4u);
    const size_t first = recording.indexAt(pass.playedAt.front() - 100ms) + onsets.front();
    const double heardAfterMs = ms(recording.timeOf(first) - pass.playedAt.front());
    // The stream writes a tone its lead ahead: 40 ms while the server keeps up,
    // longer where it was seen to miss its cycles on a busy machine.
    const double leadMs = ms(service.startLatency());
    EXPECT_LT(heardAfterMs, leadMs + 60.0) << "lead " << leadMs << " ms";
    // The rest of the pass keeps its spacing.
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR((onsets[i] - onsets[i - 1]) * 1000.0 / soundtest::MonitorRecording::kRate,
                    ms(pass.playedAt[i] - pass.playedAt[i - 1]), 2.0);
    std::printf("%s: first tone after the silence heard %.1f ms after its call, written %.0f ms ahead\n",
                soundtest::serverName(GetParam()), heardAfterMs, leadMs);
}

INSTANTIATE_TEST_SUITE_P(Servers, IdleStream, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         printKind);

// --- A server that goes away and comes back --------------------------------

class ServerComesBack : public ServerTest {};

TEST_P(ServerComesBack, NextPassAfterTheRestartIsHeard)
{
    platform::SoundService service;
    ASSERT_TRUE(service.waitForDevice(10s));

    server_->kill();
    // The service notices the stream is gone on its own.
    waitUntilLost(service);
    EXPECT_FALSE(service.hasDevice());

    ASSERT_TRUE(server_->start()) << server_->why();
    server_->holdSinkAwake();
    std::this_thread::sleep_for(kSinkSettles);
    soundtest::MonitorRecording recording(*server_);
    std::this_thread::sleep_for(200ms);
    const Pass pass = dial(service, "123456", 15);
    std::this_thread::sleep_for(200ms);
    recording.finish();

    EXPECT_TRUE(service.hasDevice());
    // The pass put the output to the test again before telling the user it was
    // missing: it is back, so nothing is said.
    EXPECT_TRUE(pass.problems.empty()) << pass.problems.front();
    // The first tone may come while the device is opening again: it is then late,
    // but it is heard.
    EXPECT_EQ(soundtest::decodeDtmf48k(recording.samples()), "123456");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerComesBack, ::testing::Values(ServerKind::PulseAudio), printKind);

// --- Faults in the middle of a pass ----------------------------------------

enum class Fault { Killed, Hung };

struct FaultCase {
    const char* name;
    Fault fault;
};

class FaultMidPass : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMidPass, PassEndsOnTimeAndTheServiceLetsGoWithinASecond)
{
    ServerRootCleanup cleanup;
    SoundServer server(ServerKind::PulseAudio, serverRoot());
    ASSERT_TRUE(server.start()) << server.why();
    server.useForThisProcess();
    auto service = std::make_unique<platform::SoundService>();
    ASSERT_TRUE(service->waitForDevice(10s));

    const std::string display = "1234567890";
    const auto begin = Clock::now();
    dial(*service, display, 15, [&](dialer::testing::FakeWindow& window) {
        window.atRound(3, [&] {
            if (GetParam().fault == Fault::Killed)
                server.kill();
            else
                server.pause();
        });
    });
    const double passMs = ms(Clock::now() - begin);
    // Ten pauses of 150 ms, and nothing else that waits.
    EXPECT_GE(passMs, 1500.0);
    EXPECT_LT(passMs, 1600.0);

    const auto closing = Clock::now();
    service.reset();
    EXPECT_LT(ms(Clock::now() - closing), 1000.0);
    server.resume();
}

const FaultCase kFaultCases[] = {{"ServerKilled", Fault::Killed}, {"ServerHung", Fault::Hung}};

INSTANTIATE_TEST_SUITE_P(Cases, FaultMidPass, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A server stopped after the stream opened sends no word of it. It is taken
// for lost once it leaves a request unanswered for two seconds: the user is
// told at the next pass, and what was queued for it never plays late when the
// server goes on.
TEST(StoppedServer, IsToldWithinItsBoundAndPlaysNothingStaleWhenItGoesOn)
{
    ServerRootCleanup cleanup;
    SoundServer server(ServerKind::PulseAudio, serverRoot());
    ASSERT_TRUE(server.start()) << server.why();
    server.useForThisProcess();
    auto service = std::make_unique<platform::SoundService>();
    ASSERT_TRUE(service->waitForDevice(10s));
    soundtest::MonitorRecording recording(server);
    std::this_thread::sleep_for(kSinkSettles);

    server.pause();
    const auto stopped = Clock::now();
    EXPECT_EQ(service->beginPass(), "");  // nothing known yet
    dial(*service, "70", 15);
    waitUntilLost(*service);
    EXPECT_FALSE(service->hasDevice());
    EXPECT_LT(ms(Clock::now() - stopped), 3000.0);
    std::this_thread::sleep_for(1100ms);  // past the once-a-second limit on attempts
    const std::string told = service->beginPass();
    EXPECT_TRUE(told.starts_with("No sound output: ")) << told;
    EXPECT_EQ(service->beginPass(), "");  // once

    server.resume();
    const auto resumed = Clock::now();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(soundtest::decodeDtmf48k(recording.piece(resumed, Clock::now())), "");
    service.reset();
}

// A server that hangs before the program starts holds neither the start, nor a
// pass, nor the end; the user hears about it once it has had its chance.
TEST(HungServer, NeverHoldsTheCallerAndIsToldAfterTwoSeconds)
{
    ServerRootCleanup cleanup;
    SoundServer server(ServerKind::PulseAudio, serverRoot());
    ASSERT_TRUE(server.start()) << server.why();
    server.useForThisProcess();
    server.pause();

    auto begin = Clock::now();
    auto service = std::make_unique<platform::SoundService>();
    service->play(platform::ProgramDir() + "1.wav");
    EXPECT_EQ(service->beginPass(), "");  // nothing known yet
    EXPECT_LT(ms(Clock::now() - begin), 100.0);

    std::this_thread::sleep_for(2200ms);
    begin = Clock::now();
    EXPECT_EQ(service->beginPass(), "No sound output: the sound server does not answer");
    EXPECT_EQ(service->beginPass(), "");
    EXPECT_FALSE(service->hasDevice());
    service.reset();
    EXPECT_LT(ms(Clock::now() - begin), 1000.0);
    server.resume();
}

// --- No server, then one, then none again -----------------------------------

TEST(NoServer, SaysSoOnceAndAgainOnlyAfterSoundHasWorked)
{
    ServerRootCleanup cleanup;
    SoundServer server(ServerKind::PulseAudio, serverRoot());
    server.useForThisProcess();  // its address, before it runs

    ::testing::internal::CaptureStderr();
    platform::SoundService service;
    EXPECT_FALSE(service.waitForDevice(5s));
    service.play(platform::ProgramDir() + "1.wav");  // silently
    const std::string first = service.beginPass();
    // The missing server is named, not the sound card's last error.
    EXPECT_EQ(first, "No sound output: no PulseAudio or PipeWire sound server is running");
    EXPECT_EQ(service.beginPass(), "");
    EXPECT_EQ(service.beginPass(), "");
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    std::printf("told: \"%s\"\n", first.c_str());

    ASSERT_TRUE(server.start()) << server.why();
    std::this_thread::sleep_for(1100ms);  // past the once-a-second limit
    EXPECT_EQ(service.beginPass(), "");
    EXPECT_TRUE(service.waitForDevice(5s));

    server.kill();
    waitUntilLost(service);
    std::this_thread::sleep_for(1100ms);
    const std::string again = service.beginPass();
    EXPECT_TRUE(again.starts_with("No sound output: ")) << again;
    EXPECT_EQ(service.beginPass(), "");
}

// --- PipeWire running, its PulseAudio service not --------------------------

// Sets an environment variable of this process (nullptr: unsets it) until the scope ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(NoServer, PipeWireWithoutItsPulseAudioServiceIsSaidAsItIs)
{
    const std::string pipewire = soundtest::findProgram("pipewire");
    if (pipewire.empty())
        GTEST_SKIP() << "pipewire is not installed";
    ServerRootCleanup cleanup;
    // The PulseAudio address of a session whose pipewire-pulse is stopped:
    // nothing listens there. PipeWire's own socket is in the same runtime folder.
    SoundServer pulse(ServerKind::PulseAudio, serverRoot());
    pulse.useForThisProcess();
    const fs::path runtime = serverRoot() / "run";
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
    ScopedEnv remote("PIPEWIRE_REMOTE", nullptr);
    ScopedEnv pipewireDir("PIPEWIRE_RUNTIME_DIR", nullptr);

    // Neither runs: both are missing, as the message has always said.
    EXPECT_FALSE(platform::PipeWireDaemonAnswers());
    {
        platform::SoundService service;
        EXPECT_FALSE(service.waitForDevice(5s));
        EXPECT_EQ(service.beginPass(), "No sound output: no PulseAudio or PipeWire sound server is running");
    }

    soundtest::ChildOptions options;
    options.argv = {pipewire};
    options.env = {"PATH=/usr/bin:/bin", "HOME=" + (serverRoot() / "home").string(),
                   "XDG_RUNTIME_DIR=" + runtime.string()};
    options.outputPath = (serverRoot() / "pipewire.log").string();
    soundtest::ChildProcess daemon(options);
    const auto deadline = Clock::now() + 10s;
    while (!platform::PipeWireDaemonAnswers() && daemon.running() && Clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    if (!platform::PipeWireDaemonAnswers())
        GTEST_SKIP() << "PipeWire cannot run here";

    ::testing::internal::CaptureStderr();
    platform::SoundService service;
    EXPECT_FALSE(service.waitForDevice(5s));
    EXPECT_EQ(service.beginPass(),
              "No sound output: PipeWire is running, but its PulseAudio service (pipewire-pulse) is not");
    ::testing::internal::GetCapturedStderr();

    daemon.stop(SIGTERM);
    // A socket left behind by a daemon that ended is not a running PipeWire.
    EXPECT_FALSE(platform::PipeWireDaemonAnswers());
}

}  // namespace
