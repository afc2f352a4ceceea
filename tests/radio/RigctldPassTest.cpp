// SPDX-License-Identifier: GPL-3.0-or-later
// The program keying Hamlib's dummy rig through rigctld around a --send pass,
// as an ordinary user, with its sound recorded at a private server's sink and
// the rig asked "t" all along: keyed the lead-in before the first tone is
// heard, released the tail after the last one ends (and not 50 ms later),
// never keyed at start; released on SIGTERM mid-pass and at the time-out; a
// run killed while keyed is released by the next start; a rig that cannot be
// keyed sends nothing. Each pass leaves its recording and timeline in
// artifacts/ beside the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DummyRig.h"
#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "tests/support/AsOrdinaryUser.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using radiotest::Clock;

constexpr int kRate = 48000;
// Passed as the limit for runs that are waited for, so that a program that hangs fails its case
// and does not stall the whole test.
constexpr auto kWatchdog = 30s;

// Negative when `to` is the earlier one. Fractions are dropped, so 299.9 ms counts as 299 and
// fails a lead-in of 300.
long long msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// A private server, a dummy rig and a recording of the sink, for one case run
// as an ordinary user.
struct Bench {
    fs::path folder;
    std::unique_ptr<soundtest::SoundServer> server;
    std::unique_ptr<radiotest::DummyRig> rig;
    std::unique_ptr<soundtest::MonitorRecording> recording;
    std::vector<std::string> env;
    // When this is not empty the constructor stopped early and some of the pointers above may be
    // null, so a case must look here before it uses the bench.
    std::string skip;

    Bench()
    {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/kalvoro-radio-XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            skip = "no folder";
            return;
        }
        folder = name;
        // The rig comes before the sound server, so a machine without rigctld is skipped before a
        // server is started.
        rig = std::make_unique<radiotest::DummyRig>();
        if (rig->address().empty()) {
            skip = rig->why();
            return;
        }
        server = std::make_unique<soundtest::SoundServer>(soundtest::ServerKind::PulseAudio, folder);
        if (!server->start()) {
            skip = server->why();
            return;
        }
        env = server->clientEnvironment();
        env.push_back("PULSE_CLIENTCONFIG=" + (folder / "home" / "client.conf").string());
        env.push_back("PULSE_COOKIE=" + (folder / "home" / "cookie").string());
        // The suppressions summary is turned off because cases compare what the program said with
        // an exact text, and a sanitizer's extra lines would break that.
        env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" KALVORO_LSAN_SUPPRESSIONS);
        server->holdSinkAwake();
        recording = std::make_unique<soundtest::MonitorRecording>(*server);
        // Gives the recording time to get going before a case needs sound from it.
        std::this_thread::sleep_for(1500ms);
    }
    // Goes against the order of construction: the recording was made from the server and goes
    // first, and the folder that the server was given goes last. The error code keeps a failed
    // removal from throwing out of a destructor. After an early stop the resets act on null
    // pointers and do nothing.
    ~Bench()
    {
        recording.reset();
        server.reset();
        rig.reset();
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }

    // Output goes to a file in the bench's folder, where said() can read it even while the program
    // is running. A case that wants it elsewhere changes outputPath in the returned options.
    soundtest::ChildOptions program(const std::vector<std::string>& args) const
    {
        soundtest::ChildOptions options;
        options.argv = {KALVORO_PROGRAM};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.env = env;
        options.outputPath = (folder / "program.out").string();
        return options;
    }
    // The sink's latency as the server tells it ("Latency: N usec").
    std::chrono::microseconds sinkLatency() const
    {
        std::string sinks;
        server->pactl({"list", "sinks"}, &sinks);
        const std::size_t at = sinks.find("Latency: ");
        // With no figure to be found the latency counts as 0, and the times from the monitor are
        // then used as they are.
        if (at == std::string::npos)
            return std::chrono::microseconds(0);
        // The 9 skips "Latency: " itself, and atoll() stops at the space before the unit:
        // "Latency: 23000 usec" gives 23000. find() returns the first match, so with several sinks
        // the first one listed counts.
        return std::chrono::microseconds(std::atoll(sinks.c_str() + at + 9));
    }
    std::string said() const
    {
        std::ifstream in(folder / "program.out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The recording and the timeline of the case, for a person to look at.
void keepArtifacts(const std::string& name, const std::vector<int16_t>& heard, Clock::time_point origin,
                   const std::vector<radiotest::KeyChange>& changes, const std::vector<soundtest::ToneSpan>& tones,
                   const soundtest::MonitorRecording& recording, size_t offset)
{
    const fs::path folder = KALVORO_RADIO_ARTIFACTS;
    std::vector<int> samples(heard.begin(), heard.end());
    soundtest::writeWav((folder / (name + ".wav")).string(), kRate, 1, 16, samples);
    std::ofstream out(folder / (name + "-timeline.txt"));
    out << "# ms from the recording's start: what happened (" << name << ".wav)\n";
    for (const radiotest::KeyChange& c : changes)
        out << msBetween(origin, c.at) << (c.keyed ? " keyed\n" : " released\n");
    // Tone positions count from the start of the piece in `heard`; adding offset makes them
    // positions in the whole recording, which is what timeOf() takes.
    for (const soundtest::ToneSpan& t : tones)
        out << msBetween(origin, recording.timeOf(offset + t.start)) << " tone starts\n"
            << msBetween(origin, recording.timeOf(offset + t.end)) << " tone ends\n";
}

// Runs one pass and returns its findings as text: empty when all held, "skip: " and a reason when
// the bench could not be set up, otherwise the faults joined together. Checks that later ones do
// not depend on add to the text and go on, so one run can show several faults.
std::string passKeyedAroundItsTones(const std::string& sequence, int leadIn, int tail)
{
    Bench bench;
    if (!bench.skip.empty())
        return "skip: " + bench.skip;
    std::string fault;
    if (bench.rig->keyed() != 0)
        fault += "the rig was keyed before the run; ";
    // Hamlib answers "T 0" only once the rig is off, some 50 ms on: asked
    // in time, the rig still shows keyed that long.
    const long long rigRelease = bench.rig->releaseTakes();
    // Must start after releaseTakes(), which keys and releases the rig three times itself; a watch
    // started earlier would record those as changes of the pass.
    radiotest::KeyWatch watch(bench.rig->address());
    const auto from = Clock::now();
    std::string output;
    soundtest::ChildOptions options =
        bench.program({"--send", sequence, "--ptt", "rigctld:" + bench.rig->address(), "--lead-in",
                       std::to_string(leadIn), "--tail", std::to_string(tail)});
    options.outputPath = "/dev/null";
    const int status = soundtest::ChildProcess::run(options, kWatchdog, &output);
    const auto ended = Clock::now();
    // Lets the watcher see the release and the recording pass the end of the piece taken below,
    // which reaches 200 ms beyond the program's end.
    std::this_thread::sleep_for(300ms);
    const std::vector<radiotest::KeyChange> changes = watch.changes();
    const std::vector<int16_t> heard = bench.recording->piece(from - 100ms, ended + 200ms);
    // Has to use the same start as the piece above, since it is the index of that piece's first
    // sample.
    const size_t offset = bench.recording->indexAt(from - 100ms);
    bench.recording->finish();
    const std::vector<soundtest::ToneSpan> tones = soundtest::findTones(heard, kRate);
    keepArtifacts("pass-" + sequence + "-lead" + std::to_string(leadIn) + "-tail" + std::to_string(tail), heard,
                  bench.recording->timeOf(offset), changes, tones, *bench.recording, offset);

    if (status != 0 || !output.empty())
        fault += "status " + std::to_string(status) + ", said \"" + output + "\"; ";
    if (watch.first() != 0)
        fault += "keyed when the program started; ";
    if (soundtest::decodeDtmf48k(heard) != sequence)
        fault += "heard \"" + soundtest::decodeDtmf48k(heard) + "\"; ";
    // Exactly one keying and one release are allowed; a drop-out between tones would add two more
    // changes. The return comes here because the sums below read both entries.
    if (changes.size() != 2 || !changes[0].keyed || changes[1].keyed)
        return fault + "keyed and released " + std::to_string(changes.size()) + " times";
    if (tones.empty())
        return fault + "no tone heard";
    // The monitor has a tone when the sink takes it; it is heard the sink's
    // own latency later, as the server tells it.
    const auto sinkLatency = bench.sinkLatency();
    // Moves the tone from when the sink took it to when it is heard. A tone taken 1290 ms into the
    // run with a latency of 20 ms is heard at 1310; if the rig was seen keyed at 1000, the lead is
    // 310 ms and satisfies a lead-in of 300.
    const auto firstOnset = bench.recording->timeOf(offset + tones.front().start) + sinkLatency;
    const auto lastEnd = bench.recording->timeOf(offset + tones.back().end) + sinkLatency;
    const long long lead = msBetween(changes[0].at, firstOnset);
    // The end of the last tone is moved in the same way. An end at 2000 ms, 20 ms of latency and a
    // release seen at 2180 give 160 ms.
    const long long after = msBetween(lastEnd, changes[1].at);
    std::printf("%s, lead-in %d, tail %d: keyed %lld ms before the first tone, released %lld ms after the last "
                "(sink latency %lld us, the rig takes %lld ms to release)\n",
                sequence.c_str(), leadIn, tail, lead, after, static_cast<long long>(sinkLatency.count()), rigRelease);
    std::fflush(stdout);
    if (lead < leadIn)
        fault += "keyed only " + std::to_string(lead) + " ms before the first tone; ";
    if (after < tail)
        fault += "released " + std::to_string(after) + " ms after the last tone ended; ";
    // The release is seen only once the rig has finished it, so the rig's own time is added to the
    // 50 ms allowed. With a tail of 100 and a rig that takes 50 ms, anything from 100 to 200 ms
    // passes.
    if (after > tail + 50 + rigRelease)
        fault += "released " + std::to_string(after) + " ms after the last tone ended; ";
    return fault;
}

TEST(RigctldKeying, KeysTheLeadInBeforeTheFirstToneAndReleasesTheTailAfterTheLast)
{
    ::mkdir(KALVORO_RADIO_ARTIFACTS, 0777);
    ::chmod(KALVORO_RADIO_ARTIFACTS, 0777);
    const struct {
        const char* sequence;
        int leadIn;
        int tail;
    } cases[] = {{"123", 300, 100}, {"0", 100, 0}, {"9D#", 500, 250}};
    // The cases run one after another, each with its own bench. A skip returns from the whole
    // test, so the remaining cases are not tried either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        const std::string faults =
            testsupport::RunAsOrdinaryUser([&] { return passKeyedAroundItsTones(c.sequence, c.leadIn, c.tail); });
        if (faults.starts_with("skip: "))
            GTEST_SKIP() << faults;
        EXPECT_EQ(faults, "");
    }
}

// Runs a long pass and does `act` to it once the rig is keyed; what it finds.
std::string midPass(const std::function<std::string(Bench&, soundtest::ChildProcess&, radiotest::KeyWatch&)>& act,
                    const std::vector<std::string>& extra = {})
{
    Bench bench;
    if (!bench.skip.empty())
        return "skip: " + bench.skip;
    // Watching begins before the program starts, so the keying is recorded as a change from a
    // known state.
    radiotest::KeyWatch watch(bench.rig->address());
    std::vector<std::string> args = {"--send", "1234567890,,,1", "--ptt", "rigctld:" + bench.rig->address()};
    args.insert(args.end(), extra.begin(), extra.end());
    // Declared after the bench and the watch, and so destroyed before them: the program's handle
    // goes while the rig and the server still exist.
    soundtest::ChildProcess program(bench.program(args));
    // Reaching this state is the precondition of `act`; without it the program's own words are
    // returned, as they are likely to tell why.
    if (!watch.waitFor(true, 10s))
        return "never keyed; said \"" + bench.said() + "\"";
    return act(bench, program, watch);
}

TEST(RigctldKeying, ReleasedWhenTheProgramIsEndedMidPass)
{
    // Each signal gets a fresh bench and a new run, so a rig left keyed by one cannot affect the
    // next.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string faults = testsupport::RunAsOrdinaryUser([sig] {
            return midPass([sig](Bench&, soundtest::ChildProcess& program, radiotest::KeyWatch& watch) {
                std::this_thread::sleep_for(600ms);
                // Taken before the signal is sent, so the measured time can come out slightly long
                // but never short.
                const auto sent = Clock::now();
                ::kill(program.pid(), sig);
                std::string fault;
                if (!watch.waitFor(false, 3s))
                    return std::string("still keyed 3 s after the signal");
                const std::vector<radiotest::KeyChange> changes = watch.changes();
                std::printf("released %lld ms after the signal\n", msBetween(sent, changes.back().at));
                // The signal number 0 asks for no further signal, so the status shows how the
                // program ended after the one sent above.
                const int status = program.stop(0, 3000ms);
                // The program has to die by the signal itself. An ordinary exit, even with a
                // status such as 143, fails, because a parent could not tell from it that a signal
                // ended the run.
                if (!WIFSIGNALED(status) || WTERMSIG(status) != sig)
                    fault += "did not end by the signal (status " + std::to_string(status) + "); ";
                // The 500 ms include the rig's own release and the watcher's interval between
                // asks, not just the program's reaction.
                if (msBetween(sent, changes.back().at) > 500)
                    fault += "released only " + std::to_string(msBetween(sent, changes.back().at)) + " ms after; ";
                return fault;
            });
        });
        if (faults.starts_with("skip: "))
            GTEST_SKIP() << faults;
        EXPECT_EQ(faults, "");
    }
}

TEST(RigctldKeying, TheTimeOutReleasesAndTheProgramSaysSo)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([] {
        return midPass(
            [](Bench& bench, soundtest::ChildProcess& program, radiotest::KeyWatch& watch) {
                std::string fault;
                // The wait begins when the rig is already keyed, so 4 s leave ample room for a
                // time-out of 1 s; how exact it was is judged below from the recorded times.
                if (!watch.waitFor(false, 4s))
                    return std::string("still keyed after the time-out");
                const std::vector<radiotest::KeyChange> changes = watch.changes();
                const long long keyedFor = msBetween(changes[0].at, changes.back().at);
                std::printf("released %lld ms after it was keyed, time-out 1 s\n", keyedFor);
                // Counted from the asking; the rig takes some 15 ms to key
                // and 50 ms to release, so it shows a little less or more.
                if (keyedFor < 950 || keyedFor > 1100)
                    fault += "released after " + std::to_string(keyedFor) + " ms; ";
                const int status = program.stop(0, 10000ms);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
                    fault += "status " + std::to_string(status) + "; ";
                // The whole output is compared, so any additional line is a fault too.
                if (bench.said() != "kalvoro: Transmit time-out: the radio was released after 1 s\n")
                    fault += "said \"" + bench.said() + "\"; ";
                return fault;
            },
            {"--ptt-timeout", "1"});
    });
    if (faults.starts_with("skip: "))
        GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

TEST(RigctldKeying, ARunKilledWhileKeyedIsReleasedByTheNextStart)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([] {
        return midPass([](Bench& bench, soundtest::ChildProcess& program, radiotest::KeyWatch& watch) {
            // SIGKILL cannot be caught, so no code of the program gets to release the rig.
            program.stop(SIGKILL, 0ms);
            std::this_thread::sleep_for(300ms);
            std::string fault;
            // Makes sure that the rig really is still keyed; otherwise the next start would have
            // nothing to release and the case would pass without showing anything.
            if (bench.rig->keyed() != 1)
                return std::string("the rig was not left keyed by the crash: nothing to show");
            std::string output;
            // Uses the same environment as the killed run. With --version there is no pass of its
            // own, so a release seen now comes from the start alone.
            const int status = soundtest::ChildProcess::run(bench.program({"--version"}), kWatchdog, &output);
            if (!watch.waitFor(false, 1s))
                fault += "the next start left it keyed; ";
            if (status != 0)
                fault += "the next start ended with " + std::to_string(status) + "; ";
            // Searched for anywhere in the output, so other text may stand around it, but the
            // message must name the same rig address.
            if (output.find("kalvoro: Released the radio a crashed run left keyed: rigctld:" + bench.rig->address()) ==
                std::string::npos)
                fault += "said \"" + output + "\"; ";
            return fault;
        });
    });
    if (faults.starts_with("skip: "))
        GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

TEST(RigctldKeying, ARigThatCannotBeKeyedSendsNothing)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([]() -> std::string {
        Bench bench;
        if (!bench.skip.empty())
            return "skip: " + bench.skip;
        // Nothing listens there any more.
        const std::string address = bench.rig->address();
        bench.rig.reset();
        const auto from = Clock::now();
        std::string output;
        const int status = soundtest::ChildProcess::run(bench.program({"--send", "55", "--ptt", "rigctld:" + address}),
                                                        kWatchdog, &output);
        const auto ended = Clock::now();
        std::this_thread::sleep_for(300ms);
        // Covers the whole run and 200 ms beyond it; the sleep above is longer than that, so the
        // recording has reached the end of the piece.
        const std::vector<int16_t> heard = bench.recording->piece(from, ended + 200ms);
        std::string fault;
        if (status != 1)
            fault += "status " + std::to_string(status) + "; ";
        // Only the beginning is fixed, up to the address, as the reason that follows may vary.
        if (!output.starts_with("kalvoro: The radio could not be keyed: rigctld at " + address))
            fault += "said \"" + output + "\"; ";
        // The point of the case: a correct message and status are not enough if any tone reached
        // the sink.
        if (!soundtest::findTones(heard, kRate).empty())
            fault += "sounded the pass anyway; ";
        return fault;
    });
    if (faults.starts_with("skip: "))
        GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

}  // namespace
