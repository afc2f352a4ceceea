// SPDX-License-Identifier: GPL-3.0-or-later
// The program keying a serial port's RTS or DTR line around a --send pass,
// as an ordinary user. A pseudo-terminal has no modem lines, so a preloaded
// shim plays them as a serial driver would (the open raises both) and logs
// each change: the program's first touch of the port takes the keying line
// to released, before anything else; the line is keyed once, around the
// whole pass, and released after it; inverted, all of it the other way up;
// the other line is never touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

struct LineEvent {
    double at;  // seconds, monotonic
    std::string what;
    int bits;
    bool rts;
    bool dtr;
};

// What the program said, less the disk driver's notice of itself.
std::string withoutDriverNotice(const std::string& output)
{
    std::istringstream in(output);
    std::string line;
    std::string kept;
    while (std::getline(in, line))
        if (!line.empty() && !line.starts_with("CRITICAL: "))
            kept += line + "\n";
    return kept;
}

std::vector<LineEvent> readLog(const std::string& path)
{
    std::vector<LineEvent> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LineEvent e{};
        std::string rts, dtr;
        fields >> e.at >> e.what >> e.bits >> rts >> dtr;
        e.rts = rts == "rts=1";
        e.dtr = dtr == "dtr=1";
        events.push_back(e);
    }
    return events;
}

struct SerialCase {
    const char* line;  // "rts" or "dtr"
    bool invert;
};

std::string keyedAroundThePass(const SerialCase& c)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return "no pseudo-terminal";
    const std::string port = ::ptsname(master);
    TempDir folder;
    const std::string log = folder.path() + "/lines.log";
    const std::string runtime = folder.path() + "/run";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    soundtest::ChildOptions options;
    options.argv = {KALVORO_PROGRAM, "--send", "12",     "--ptt", std::string(c.line) + ":" + port,
                    "--lead-in",     "200",    "--tail", "100"};
    if (c.invert)
        options.argv.push_back("--ptt-invert");
    options.env = {"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + folder.path(), "XDG_RUNTIME_DIR=" + runtime,
                   "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder.path() + "/sound.raw",
                   "PULSE_SERVER=unix:/nonexistent/native", "LD_PRELOAD=" KALVORO_MODEM_LINE_SHIM,
                   // The shim comes before the sanitizers' runtime; that is on purpose.
                   "ASAN_OPTIONS=verify_asan_link_order=0",
                   "LSAN_OPTIONS=print_suppressions=0:suppressions=" KALVORO_LSAN_SUPPRESSIONS,
                   "KALVORO_SHIM_PORT=" + port, "KALVORO_SHIM_LOG=" + log};
    std::string output;
    const int status = soundtest::ChildProcess::run(options, 30s, &output);
    output = withoutDriverNotice(output);
    ::close(master);

    std::string fault;
    if (status != 0 || !output.empty())
        fault += "status " + std::to_string(status) + ", said \"" + output + "\"; ";
    const std::vector<LineEvent> events = readLog(log);
    if (events.size() < 2 || events.front().what != "open")
        return fault + "the port was not opened";
    const int bit = std::string(c.line) == "rts" ? TIOCM_RTS : TIOCM_DTR;
    const auto keyingLine = [&](const LineEvent& e) { return bit == TIOCM_RTS ? e.rts : e.dtr; };
    const auto otherLine = [&](const LineEvent& e) { return bit == TIOCM_RTS ? e.dtr : e.rts; };
    const bool keyedLevel = !c.invert;
    // The first thing done to the port sets the keying line to released.
    const LineEvent& first = events[1];
    const std::string releasing = c.invert ? "TIOCMBIS" : "TIOCMBIC";
    if (first.what != releasing || first.bits != bit)
        fault += "the first touch of the port was " + first.what + " " + std::to_string(first.bits) + "; ";
    // Then keyed once and released once, nothing else.
    std::vector<std::pair<bool, double>> levels;
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (events[i].what == "close")
            break;
        if ((events[i].bits & ~bit) != 0)
            fault += "touched the other line; ";
        if (otherLine(events[i]) != otherLine(events[0]))
            fault += "changed the other line; ";
        const bool level = keyingLine(events[i]);
        if (levels.empty() || levels.back().first != level)
            levels.push_back({level, events[i].at});
    }
    if (levels.size() != 3 || levels[0].first == keyedLevel || levels[1].first != keyedLevel ||
        levels[2].first == keyedLevel)
        return fault + "the line went through " + std::to_string(levels.size()) + " levels";
    // Keyed for the lead-in, two tones 180 ms apart of about 100 ms each, and the tail.
    const double keyedFor = levels[2].second - levels[1].second;
    if (keyedFor < 0.2 + 0.18 + 0.09 + 0.1 || keyedFor > 2.0)
        fault += "keyed for " + std::to_string(keyedFor) + " s; ";
    return fault;
}

TEST(SerialKeying, TheLineIsReleasedAsThePortOpensAndKeyedOnlyAroundThePass)
{
    const SerialCase cases[] = {{"rts", false}, {"dtr", false}, {"rts", true}, {"dtr", true}};
    for (const SerialCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.invert ? ", inverted" : ""));
        EXPECT_EQ(testsupport::RunAsOrdinaryUser([&] { return keyedAroundThePass(c); }), "");
    }
}

TEST(SerialKeying, APortThatCannotBeOpenedSendsNothingAndSaysWhy)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([]() -> std::string {
        TempDir folder;
        soundtest::ChildOptions options;
        options.argv = {KALVORO_PROGRAM, "--send", "1", "--ptt", "rts:" + folder.path() + "/no-such-port"};
        options.env = {"PATH=/usr/bin:/bin",
                       "LANG=C",
                       "HOME=" + folder.path(),
                       "SDL_AUDIODRIVER=disk",
                       "SDL_DISKAUDIOFILE=" + folder.path() + "/sound.raw",
                       "PULSE_SERVER=unix:/nonexistent/native",
                       "LSAN_OPTIONS=print_suppressions=0:suppressions=" KALVORO_LSAN_SUPPRESSIONS};
        std::string output;
        const int status = soundtest::ChildProcess::run(options, 30s, &output);
        output = withoutDriverNotice(output);
        std::string fault;
        if (status != 1)
            fault += "status " + std::to_string(status) + "; ";
        if (output != "kalvoro: The radio could not be keyed: cannot open " + folder.path() +
                          "/no-such-port: No such file or directory\n")
            fault += "said \"" + output + "\"; ";
        return fault;
    });
    EXPECT_EQ(faults, "");
}

}  // namespace
