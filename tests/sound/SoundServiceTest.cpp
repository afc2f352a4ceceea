// SPDX-License-Identifier: GPL-3.0-or-later
// The sound service end to end: dial passes through the real DialSequence, Pause
// and SoundService, captured by SDL's disk audio driver and decoded by spandsp.
// Each case checks what holds however busy the machine is; how exactly the
// times are kept on an idle one, bench_disk_pacing measures.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DiskCapture.h"
#include "RealtimeScope.h"
#include "SoundAnalysis.h"
#include "dialer/DialSequence.h"
#include "dialer/KeyLetter.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "tests/dialer/FakeWindow.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A DTMF tone as an 8-bit, 44.1 kHz stereo file, a format unlike the sound set's.
void writeOddFormatTone(const std::string& path, double low, double high)
{
    const std::vector<double> tone = soundtest::dualTone(low, 50, high, 62, 44100, 0.095);
    std::vector<int> samples;
    for (double v : tone) {
        samples.push_back(static_cast<int>(std::lround(v)));
        samples.push_back(static_cast<int>(std::lround(v)));
    }
    soundtest::writeWav(path, 44100, 2, 8, samples);
}

class SoundServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');  // parameterised names hold a slash
        dir_ = fs::temp_directory_path() / ("kalvoro-sound-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// --- Dial passes ---------------------------------------------------------

enum class Damage { None, Missing, Corrupt, OddFormat };

struct DialCase {
    const char* name;
    std::string display;
    int delay;
    std::string expected;                                // what the decoder must hear
    std::vector<std::pair<std::string, Damage>> damage;  // sound files spoiled first
};

const DialCase kDialCases[] = {
    {"EveryKeyHashFromMemory", "1234567890ABCD*#", 15, "1234567890ABCD*#", {}},
    {"RepeatedKeys", "1155**##00DD", 18, "1155**##00DD", {}},
    {"TwoFivesSlowest", "55", 25, "55", {}},
    {"KeypadHashIsPlus", "*+1+", 18, "*#1#", {}},
    {"BadFilesDoNotStopThePass",
     "1234567890",
     15,
     "12346890",
     {{"5.wav", Damage::Corrupt}, {"7.wav", Damage::Missing}, {"3.wav", Damage::OddFormat}}},
};

void PrintTo(const DialCase& c, std::ostream* os)
{
    *os << c.name;
}

class DialPass : public SoundServiceTest, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialPass, CapturedAudioDecodesToTheNumberWithTonesSpacedByTheDelay)
{
    const DialCase& c = GetParam();
    std::string soundDir = platform::ProgramDir();
    if (!c.damage.empty()) {
        // A copy of the sound set with some files spoiled.
        soundDir = (dir_ / "sounds").string() + "/";
        fs::create_directories(soundDir);
        for (const auto& entry : fs::directory_iterator(platform::ProgramDir()))
            if (entry.path().extension() == ".wav")
                fs::copy_file(entry.path(), soundDir + entry.path().filename().string());
        for (const auto& [file, damage] : c.damage) {
            const std::string path = soundDir + file;
            if (damage == Damage::Missing) {
                fs::remove(path);
            } else if (damage == Damage::Corrupt) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << "RIFF\x10\x00\x00\x00WAVEfmt garbage that is no sound at all";
            } else {
                writeOddFormatTone(path, 697, 1477);  // the tone of 3
            }
        }
    }

    soundtest::DiskCapture capture("kalvoro-dial-" + std::string(c.name));
    ASSERT_TRUE(capture.service().hasDevice());
    const int rate = capture.service().deviceRate();
    ASSERT_EQ(rate, 48000);
    const double bufferMs = capture.service().deviceBufferFrames() * 1000.0 / rate;

    dialer::testing::FakeWindow window;
    window.trackBar = c.delay;
    dialer::DialSequence dial(
        window, [&](const std::string& path) { capture.service().play(path); }, soundDir);
    dial.setDisplayText(c.display);
    // The pass begins once the stream clock has its line: its first 20
    // callbacks only set where it starts, and its slope needs 50 more. Until
    // then it follows single callbacks, and its tones stray further; how far,
    // bench_disk_pacing measures.
    std::this_thread::sleep_for(800ms);
    {
        soundtest::RealtimeScope realtime;
        dial.DialNumber();
    }
    std::this_thread::sleep_for(150ms);  // the last tone plays out after the pass
    const std::vector<int16_t> audio = capture.finish();
    // To listen to a pass or feed it to another decoder: raw 16-bit mono 48 kHz.
    if (const char* keep = std::getenv("KALVORO_KEEP_CAPTURES"))
        fs::copy_file(capture.file(), fs::path(keep) / (std::string(c.name) + ".raw"),
                      fs::copy_options::overwrite_existing);

    EXPECT_EQ(dial.LastNumber, c.display);
    EXPECT_EQ(window.display, "");
    EXPECT_EQ(soundtest::decodeDtmf48k(audio), c.expected);

    // Which positions of the display made a sound, in order.
    std::vector<int> sounding;
    for (int p = 0; p < static_cast<int>(c.display.size()); ++p) {
        bool silent = false;
        for (const auto& [file, damage] : c.damage)
            silent |= damage != Damage::OddFormat && file[0] == c.display[p];
        if (!silent)
            sounding.push_back(p);
    }
    const std::vector<size_t> onsets = soundtest::findOnsets(audio, rate);
    ASSERT_EQ(onsets.size(), sounding.size());
    // No tone nearer the one before than the delay allows, in the time the
    // driver really took (its samples at the pace it ran). The disk driver's
    // sounds are placed by the stream clock alone, whose line may move by a few
    // milliseconds between two tones (bench_disk_pacing shows how many): half a
    // buffer and 2 ms covers that. A tone run into the one before, or started a
    // buffer early, comes nearer. A busy machine may call play() later than the
    // delay, never sooner, so the check has no upper side.
    const double pace = capture.samplesPerSecond();
    const double mayComeSoonerMs = bufferMs / 2 + 2.0;
    for (size_t i = 1; i < onsets.size(); ++i) {
        const double spacingMs = (onsets[i] - onsets[i - 1]) * 1000.0 / pace;
        const double delayMs = (sounding[i] - sounding[i - 1]) * c.delay * 10.0;
        EXPECT_GE(spacingMs, delayMs - mayComeSoonerMs)
            << "between tones " << i - 1 << " and " << i << ", the driver at " << 100.0 * pace / rate
            << " % of its rate";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialPass, ::testing::ValuesIn(kDialCases),
                         [](const ::testing::TestParamInfo<DialCase>& info) { return std::string(info.param.name); });

// --- Replacing a sound ---------------------------------------------------

// The file is read afresh on every play, whatever was there before.
TEST_F(SoundServiceTest, FileReplacedBetweenTwoPlaysIsReadFresh)
{
    const std::string path = (dir_ / "x.wav").string();
    fs::copy_file(platform::ProgramDir() + "1.wav", path);

    soundtest::DiskCapture capture("kalvoro-replaced");
    ASSERT_TRUE(capture.service().hasDevice());
    capture.service().play(path);
    std::this_thread::sleep_for(160ms);
    fs::copy_file(platform::ProgramDir() + "9.wav", path, fs::copy_options::overwrite_existing);
    capture.service().play(path);
    std::this_thread::sleep_for(160ms);
    // Same name and a different size and format this time.
    writeOddFormatTone(path, 941, 1633);  // the tone of D
    capture.service().play(path);
    std::this_thread::sleep_for(160ms);
    EXPECT_EQ(soundtest::decodeDtmf48k(capture.finish()), "19D");
}

// A new sound fades the old one out over a few milliseconds instead of cutting it.
struct FadeCase {
    const char* name;
    bool replaceWithTone;  // otherwise the next file is missing
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FadeOut : public SoundServiceTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeOut, OldSoundFadesOverAFewMillisecondsAndTheNewOneStartsAtOnce)
{
    const FadeCase& c = GetParam();
    constexpr double kAmp = 16000;
    constexpr int kRate = 48000;
    auto writeLongTone = [&](const std::string& path, double freq) {
        std::vector<int> samples;
        for (int i = 0; i < kRate; ++i)  // 1 s
            samples.push_back(static_cast<int>(std::lround(kAmp * std::sin(2 * M_PI * freq * i / kRate))));
        soundtest::writeWav(path, kRate, 1, 16, samples);
    };
    const std::string oldTone = (dir_ / "old.wav").string();
    const std::string newTone = (dir_ / "new.wav").string();
    writeLongTone(oldTone, 1000.0);
    if (c.replaceWithTone)
        writeLongTone(newTone, 2000.0);

    soundtest::DiskCapture capture(std::string("kalvoro-fade-") + c.name);
    ASSERT_TRUE(capture.service().hasDevice());
    std::chrono::steady_clock::time_point firstCall, secondCall;
    {
        // The second play() comes while the first tone sounds, however busy the machine.
        soundtest::RealtimeScope realtime;
        firstCall = std::chrono::steady_clock::now();
        capture.service().play(oldTone);
        std::this_thread::sleep_for(200ms);
        secondCall = std::chrono::steady_clock::now();
        capture.service().play(newTone);
        std::this_thread::sleep_for(200ms);
    }
    const double latencyMs = std::chrono::duration<double, std::milli>(capture.service().startLatency()).count();
    const double bufferMs = capture.service().deviceBufferFrames() * 1000.0 / capture.service().deviceRate();
    const std::vector<int16_t> audio = capture.finish();

    // Each tone's amplitude in 2 ms Hann windows every 0.25 ms. Over 96 samples
    // 1 kHz and 2 kHz fall on bins 2 and 4, so neither leaks into the other.
    const size_t win = 96, step = 12;
    const double stepMs = 0.25;
    std::vector<double> oldLevel, newLevel;
    for (size_t at = 0; at + win <= audio.size(); at += step) {
        oldLevel.push_back(soundtest::amplitudeAt(&audio[at], win, kRate, 1000.0));
        newLevel.push_back(soundtest::amplitudeAt(&audio[at], win, kRate, 2000.0));
    }
    size_t firstLoud = oldLevel.size(), lastLoud = oldLevel.size();
    for (size_t i = 0; i < oldLevel.size(); ++i)
        if (oldLevel[i] > 0.9 * kAmp) {
            firstLoud = std::min(firstLoud, i);
            lastLoud = i;
        }
    ASSERT_LT(lastLoud, oldLevel.size()) << "the old tone never sounded";
    size_t gone = lastLoud;
    while (gone < oldLevel.size() && oldLevel[gone] > 0.02 * kAmp)
        ++gone;
    ASSERT_LT(gone, oldLevel.size()) << "the old tone never stopped";

    // Stopped by the next play(), long before its full second was over: no
    // later after its start than the calls were apart, and the longest the
    // service lets a sound wait for its frame (twice the start latency and the
    // 20 ms a chained start may trail) and a buffer for the callback to come
    // round. And it stays away. How near the next play()'s time it stops,
    // bench_disk_pacing measures.
    const double loudMs = static_cast<double>((lastLoud - firstLoud) * step) * 1000.0 / capture.samplesPerSecond();
    const double callsApartMs = std::chrono::duration<double, std::milli>(secondCall - firstCall).count();
    EXPECT_LE(loudMs, callsApartMs + 2 * latencyMs + 20.0 + bufferMs);
    for (size_t i = gone; i < oldLevel.size(); ++i)
        ASSERT_LT(oldLevel[i], 0.02 * kAmp) << "the old tone came back at " << i * stepMs << " ms";
    // Seen through the 2 ms window, the 3 ms fade takes 2.5 to 3 ms from full to
    // gone; a hard cut takes about 1.25 ms.
    const double fadeMs = (gone - lastLoud) * stepMs;
    EXPECT_GE(fadeMs, 2.0);
    EXPECT_LE(fadeMs, 6.0);

    size_t newFull = newLevel.size();
    for (size_t i = 0; i < newLevel.size(); ++i)
        if (newLevel[i] > 0.9 * kAmp) {
            newFull = i;
            break;
        }
    if (c.replaceWithTone) {
        // The new tone is at full level while the old one is still fading.
        ASSERT_LT(newFull, newLevel.size()) << "the new tone never sounded";
        EXPECT_LT(newFull, gone);
        EXPECT_GT(newFull + static_cast<size_t>(3.0 / stepMs), lastLoud);
    } else {
        EXPECT_EQ(newFull, newLevel.size());
        // After the fade: silence, exactly.
        const size_t silentFrom = (gone + win / step) * step;
        for (size_t i = silentFrom; i < audio.size(); ++i)
            ASSERT_EQ(audio[i], 0) << "at sample " << i;
    }
}

const FadeCase kFadeCases[] = {
    {"MissingFileStopsTheSound", false},
    {"NewSoundReplacesIt", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FadeOut, ::testing::ValuesIn(kFadeCases),
                         [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

// --- Signals ---------------------------------------------------------------

// SDL must not take SIGTERM over: the program still ends on it with a device open.
TEST(SoundServiceSignals, SigtermStillEndsTheProgram)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        platform::SoundService service;
        service.play(platform::ProgramDir() + "1.wav");
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(2s);
        _exit(service.hasDevice() ? 0 : 3);  // reached only if SIGTERM was swallowed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// --- Drivers without hardware ---------------------------------------------

// Every driver that needs no hardware gets the callback no more than its buffer
// holds (under AddressSanitizer an overrun ends the test), and starts every tone.
struct DriverCase {
    const char* name;
    const char* driver;
    // The dummy driver calls back in irregular bursts, tens of milliseconds
    // apart: no clock to start tones on time by, only a buffer to stay inside.
    bool keepsTime;
};

void PrintTo(const DriverCase& c, std::ostream* os)
{
    *os << c.name;
}

class WithoutHardware : public ::testing::TestWithParam<DriverCase> {};

TEST_P(WithoutHardware, PlaysEveryToneWithinTheBuffer)
{
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    {
        // The driver's thread inherits real-time scheduling while the device
        // opens, and the presses come when they are meant to: a busy machine
        // holds neither, so no tone's time passes before the callback sees it.
        soundtest::RealtimeScope realtime;
        platform::SoundService service;
        ASSERT_TRUE(service.waitForDevice(5s));
        std::this_thread::sleep_for(500ms);  // the stream clock has its line by then
        // As quick direct-mode presses. The dummy driver's clock is at times off
        // by more than this; a tone then starts late rather than wait until the
        // next one replaces it.
        std::chrono::nanoseconds latencyBefore{0};
        for (const char key : std::string("1#5")) {
            latencyBefore = service.startLatency();
            service.play(dialer::SoundFilePath(platform::ProgramDir(), key));
            std::this_thread::sleep_for(120ms);
        }
        // The dummy driver may hold the last tone for one of its bursts.
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (service.onsetStats().count < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const auto stats = service.onsetStats();
        EXPECT_EQ(stats.count, 3u);
        if (GetParam().keepsTime) {
            // The last tone entered the stream no sooner than one start latency
            // after its play() (the latency only ever grows), and no later than
            // the longest the service lets a sound wait for its frame (twice the
            // latency and the 20 ms a chained start may trail) and one buffer for
            // the callback to come round. How near its time it starts, and how
            // often late, bench_disk_pacing measures.
            using Ms = std::chrono::duration<double, std::milli>;
            const double bufferMs = service.deviceBufferFrames() * 1000.0 / service.deviceRate();
            EXPECT_GE(Ms(stats.lastLatency).count(), Ms(latencyBefore).count() - 0.5);
            EXPECT_LE(Ms(stats.lastLatency).count(), 2 * Ms(service.startLatency()).count() + 20.0 + bufferMs);
        }
    }
    unsetenv("SDL_AUDIODRIVER");
}

const DriverCase kDrivers[] = {{"Dummy", "dummy", false}, {"Disk", "disk", true}};

INSTANTIATE_TEST_SUITE_P(Drivers, WithoutHardware, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<DriverCase>& info) { return std::string(info.param.name); });

// --- No device -----------------------------------------------------------

TEST(SoundServiceWithoutDevice, RunsSilentlyAfterOneWarning)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    {
        platform::SoundService service;
        EXPECT_FALSE(service.waitForDevice(5s));
        service.play(platform::ProgramDir() + "1.wav");
        service.play("/nonexistent/1.wav");
        EXPECT_EQ(service.onsetStats().count, 0u);
        // The user is told once, with SDL's reason.
        const std::string told = service.beginPass();
        EXPECT_TRUE(told.starts_with("No sound output: ")) << told;
        EXPECT_EQ(service.beginPass(), "");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
