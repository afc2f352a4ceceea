// SPDX-License-Identifier: GPL-3.0-or-later
// The program dialing from its command line, without a window: --wav writes a
// file that an independent decoder (spandsp) hears as the sequence, each tone
// exactly its delay after the one before, to the sample; --send plays it
// through a private sound server, as an ordinary user, and ends only once the
// last tone has been heard. What cannot be done ends with status 1 and one line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "dialer/KeyLetter.h"
#include "platform/ProgramDir.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
// A stuck program fails its case instead of holding up the run.
constexpr auto kWatchdog = 30s;

struct ProgramRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

ProgramRun runProgram(const std::vector<std::string>& args, std::vector<std::string> env = {})
{
    soundtest::ChildOptions options;
    options.argv = {KALVORO_PROGRAM};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    if (env.empty())
        // No sound server anywhere: --wav needs none.
        env = {"PATH=/usr/bin:/bin", "LANG=C", "PULSE_SERVER=unix:/nonexistent/native", "XDG_RUNTIME_DIR=/nonexistent"};
    options.env = std::move(env);
    ProgramRun run;
    run.status = soundtest::ChildProcess::run(options, kWatchdog, &run.output);
    return run;
}

// What the decoder should hear: letters in capitals, "+" as the "#" it enters,
// no pauses.
std::string heardAs(const std::string& sequence)
{
    std::string keys;
    for (char c : sequence) {
        if (c == ',')
            continue;
        if (c >= 'a' && c <= 'd')
            c = static_cast<char>(c - 'a' + 'A');
        keys += c == '+' ? '#' : c;
    }
    return keys;
}

// Where each tone should start, in frames: the delay after the one before, a
// second more for each "," between them.
std::vector<long> expectedStarts(const std::string& sequence, int delaySteps)
{
    std::vector<long> starts;
    long at = 0;
    for (const char c : sequence) {
        if (c == ',') {
            at += kRate;
        } else {
            starts.push_back(at);
            at += delaySteps * kRate / 100;
        }
    }
    return starts;
}

std::vector<int16_t> toneOf(char typed)
{
    const char display = typed == '#' ? '+' : (typed >= 'a' && typed <= 'd' ? char(typed - 'a' + 'A') : typed);
    return soundtest::readWav(dialer::SoundFilePath(platform::ProgramDir(), display)).samples;
}

struct WavCase {
    const char* sequence;
    int delaySteps;  // 0: the default, no --delay given
};

void PrintTo(const WavCase& c, std::ostream* out)
{
    *out << c.sequence << " at delay " << (c.delaySteps == 0 ? 18 : c.delaySteps);
}

class WavFile : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavFile, DecodesAsTheSequenceWithEveryToneOnItsDelayToTheSample)
{
    const WavCase c = GetParam();
    const int delay = c.delaySteps == 0 ? 18 : c.delaySteps;
    TempDir folder;
    const std::string file = folder.path() + "/dial.wav";
    std::vector<std::string> args = {"--wav", file, c.sequence};
    if (c.delaySteps != 0)
        args.insert(args.begin(), {"--delay", std::to_string(c.delaySteps)});
    const ProgramRun run = runProgram(args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");

    const soundtest::WavData wav = soundtest::readWav(file);
    ASSERT_EQ(wav.formatTag, 1);
    ASSERT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.rate, kRate);
    ASSERT_EQ(wav.bits, 16);
    EXPECT_EQ(soundtest::decodeDtmf48k(wav.samples), heardAs(c.sequence));

    const std::vector<long> expected = expectedStarts(c.sequence, delay);
    const std::vector<size_t> onsets = soundtest::findOnsets(wav.samples, kRate);
    ASSERT_EQ(onsets.size(), expected.size());
    std::string tones;
    for (const char ch : std::string(c.sequence))
        if (ch != ',')
            tones += ch;
    // Each tone's start to the sample: where its own file's head fits best.
    std::vector<long> starts;
    for (size_t i = 0; i < onsets.size(); ++i)
        starts.push_back(long(soundtest::alignOnset(wav.samples, onsets[i], toneOf(tones[i]), 200)));
    EXPECT_EQ(starts.front(), 0);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], expected[i] - expected[i - 1]) << "tone " << i;
    // The file ends a short silence after the last tone (and any pause after it).
    const long trailing = std::string(c.sequence).back() == ',' ? kRate : 0;
    const long lastEnd = starts.back() + long(toneOf(tones.back()).size());
    EXPECT_EQ(long(wav.samples.size()), lastEnd + kRate / 10 + trailing);
}

std::string WavCaseName(const ::testing::TestParamInfo<WavCase>& info)
{
    std::string name;
    for (const char c : std::string(info.param.sequence)) {
        switch (c) {
        case '*': name += "Star"; break;
        case '#': name += "Hash"; break;
        case '+': name += "Plus"; break;
        case ',': name += "Pause"; break;
        default: name += c;
        }
    }
    return name + "_delay" + std::to_string(info.param.delaySteps == 0 ? 18 : info.param.delaySteps);
}

INSTANTIATE_TEST_SUITE_P(Sequences, WavFile,
                         ::testing::Values(WavCase{"1234567890ABCD*#", 0}, WavCase{"159d", 15}, WavCase{"*#+0", 25},
                                           WavCase{"12,3", 20}, WavCase{"a,,b", 16}, WavCase{"7,", 22}, WavCase{"5", 0},
                                           WavCase{"1,,,,2", 15}, WavCase{"0000", 19}),
                         WavCaseName);

struct RefusedCase {
    std::vector<std::string> args;  // "FILE" stands for a file in a fresh folder
    const char* line;               // what stderr says, whole
};

TEST(WavFile, WhatCannotBeDialedEndsWithItsOneLineAndNoFile)
{
    const RefusedCase cases[] = {
        {{"--wav", "FILE", "12/3"}, "kalvoro: Cannot dial \"/\", character 3 of the sequence\n"},
        {{"--wav", "FILE", "../1"}, "kalvoro: Cannot dial \".\", character 1 of the sequence\n"},
        {{"--wav", "FILE", "12E"}, "kalvoro: Cannot dial \"E\", character 3 of the sequence\n"},
        {{"--wav", "FILE", "1\xc3\xa9"}, "kalvoro: Cannot dial \"\\xC3\\xA9\", character 2 of the sequence\n"},
        {{"--wav", "FILE", ",,"}, "kalvoro: The sequence has no tone to dial\n"},
        {{"--delay", "14", "--wav", "FILE", "1"},
         "kalvoro: The delay is a whole number from 15 to 25 (tens of milliseconds), not 14\n"},
        {{"--delay=26", "--wav", "FILE", "1"},
         "kalvoro: The delay is a whole number from 15 to 25 (tens of milliseconds), not 26\n"},
        {{"--delay", "1.8", "--send", "1"},
         "kalvoro: The delay is a whole number from 15 to 25 (tens of milliseconds), not 1.8\n"},
        {{"--delay", "20"}, "kalvoro: --delay goes with --send or --wav\n"},
        {{"--wav", "FILE", "1", "--send", "2"}, "kalvoro: Give --send or --wav, not both\n"},
        {{"--wav", "FILE"}, "kalvoro: --wav needs a FILE and a SEQUENCE\n"},
        {{"--wav", "FILE", "1", "2"}, "kalvoro: Unexpected argument: 2\n"},
        {{"--wav", "FILE", std::string(257, '1')}, "kalvoro: The sequence is longer than 256 characters\n"},
    };
    for (const RefusedCase& c : cases) {
        TempDir folder;
        std::vector<std::string> args;
        std::string shown;
        for (const std::string& a : c.args) {
            args.push_back(a == "FILE" ? folder.path() + "/dial.wav" : a);
            shown += " " + a.substr(0, 20);
        }
        SCOPED_TRACE("kalvoro" + shown);
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.line);
        EXPECT_TRUE(fs::is_empty(folder.path())) << "something was written";
    }
}

TEST(WavFile, AFolderTheUserCannotWriteToEndsWithUnableToWrite)
{
    // Root may write anywhere: the user who cannot is an ordinary one.
    TempDir folder;
    const std::string file = folder.path() + "/dial.wav";
    ::chmod(folder.path().c_str(), 0755);
    const std::string faults = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        const ProgramRun run = runProgram({"--wav", file, "123"});
        std::string fault;
        if (run.status != 1)
            fault += "status " + std::to_string(run.status) + "; ";
        if (run.output != "kalvoro: Unable to write to " + file + ".\n")
            fault += "said \"" + run.output + "\"";
        return fault;
    });
    EXPECT_EQ(faults, "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(WavFile, AnExistingFileIsReplacedWhole)
{
    TempDir folder;
    const std::string file = folder.path() + "/dial.wav";
    ASSERT_EQ(runProgram({"--wav", file, "1234567890"}).status, 0);
    ASSERT_EQ(runProgram({"--wav", file, "9"}).status, 0);
    EXPECT_EQ(soundtest::decodeDtmf48k(soundtest::readWav(file).samples), "9");
    // Only the file: no temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// --send through a private PulseAudio server, run as an ordinary user: what
// the sink played, and when the program ended against when its last tone was
// heard. Empty when all is well; "skip: ..." where no server can run.
std::string sendThroughServer(const std::string& sequence, int delaySteps)
{
    char folder[] = "/tmp/kalvoro-send-XXXXXX";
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
    soundtest::SoundServer server(soundtest::ServerKind::PulseAudio, folder);
    if (!server.start())
        return "skip: " + server.why();
    std::vector<std::string> env = server.clientEnvironment();
    env.push_back("PULSE_CLIENTCONFIG=" + (fs::path(folder) / "home" / "client.conf").string());
    env.push_back("PULSE_COOKIE=" + (fs::path(folder) / "home" / "cookie").string());
    server.holdSinkAwake();
    soundtest::MonitorRecording recording(server);
    std::this_thread::sleep_for(1500ms);

    const auto from = Clock::now();
    const ProgramRun run = runProgram({"--delay", std::to_string(delaySteps), "--send", sequence}, env);
    const auto ended = Clock::now();
    std::this_thread::sleep_for(500ms);
    const std::vector<int16_t> heard = recording.piece(from - 100ms, ended + 400ms);
    const size_t offset = recording.indexAt(from - 100ms);
    recording.finish();

    std::string fault;
    if (run.status != 0 || !run.output.empty())
        fault += "status " + std::to_string(run.status) + ", said \"" + run.output + "\"; ";
    const std::string decoded = soundtest::decodeDtmf48k(heard);
    if (decoded != heardAs(sequence))
        fault += "heard \"" + decoded + "\"; ";
    const std::vector<soundtest::ToneSpan> tones = soundtest::findTones(heard, kRate);
    if (tones.empty())
        return fault + "no tone heard";
    // Heard, not only written: the program was still running when its last
    // tone had played out (give or take the recording's 20 ms blocks).
    const Clock::time_point lastHeard = recording.timeOf(offset + tones.back().end);
    std::printf(
        "%s: ended %lld ms after its last tone had been heard\n", sequence.c_str(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended - lastHeard).count()));
    std::fflush(stdout);
    if (lastHeard > ended + 20ms)
        fault += "ended " +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(lastHeard - ended).count()) +
                 " ms before its last tone had been heard; ";
    return fault;
}

TEST(SendCommand, DecodesExactlyThroughAServerAndEndsOnceTheLastToneIsHeard)
{
    const struct {
        const char* sequence;
        int delaySteps;
    } cases[] = {{"1234567890ABCD*#", 18}, {"9,1b", 15}, {"#+*", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        const std::string faults =
            testsupport::RunAsOrdinaryUser([&] { return sendThroughServer(c.sequence, c.delaySteps); });
        if (faults.starts_with("skip: "))
            GTEST_SKIP() << faults;
        EXPECT_EQ(faults, "");
    }
}

TEST(SendCommand, ABadCharacterOrNoServerEndsWithItsOneLine)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([]() -> std::string {
        TempDir runtime;
        // No server at all, and only a server would do (no SDL sound card).
        const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C", "XDG_RUNTIME_DIR=" + runtime.path(),
                                              "PULSE_SERVER=unix:" + runtime.path() + "/pulse/native",
                                              "SDL_AUDIODRIVER=pulseaudio"};
        const struct {
            std::string sequence;
            const char* line;
        } cases[] = {
            {"55/1", "kalvoro: Cannot dial \"/\", character 3 of the sequence\n"},
            {"x", "kalvoro: Cannot dial \"x\", character 1 of the sequence\n"},
            {"123", "kalvoro: No sound output: no PulseAudio or PipeWire sound server is running\n"},
        };
        std::string fault;
        for (const auto& c : cases) {
            const auto start = Clock::now();
            const ProgramRun run = runProgram({"--send", c.sequence}, env);
            if (run.status != 1 || run.output != c.line)
                fault += c.sequence + ": status " + std::to_string(run.status) + ", said \"" + run.output + "\"; ";
            if (Clock::now() - start > 10s)
                fault += c.sequence + ": took over ten seconds; ";
        }
        return fault;
    });
    EXPECT_EQ(faults, "");
}

}  // namespace
