// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's dialing without a window, as the core reads it for both
// front ends: which arguments it takes, what it refuses and why, and when each
// tone of a sequence is called.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialer/DialCommand.h"

namespace {

using namespace std::chrono_literals;
using dialer::DialCommand;
using dialer::DialCommandError;
using dialer::DialMode;
using dialer::DialProblem;

// One command line and the plan it must give. In rows with DialMode::None only the mode is
// compared, so the values after it are fillers there.
struct ReadCase {
    std::vector<std::string> args;
    DialMode mode;
    std::string file;
    // Counted in steps of 10 ms, so 18 puts 180 ms between the starts of two neighbouring tones.
    int delaySteps;
    std::string displays;  // the tones' display characters
    // Start of each tone, measured from the start of the sequence and not from the tone before; it
    // needs exactly one entry for each character in displays.
    std::vector<std::chrono::milliseconds> at;
};

TEST(DialCommand, ReadsSendAndWavWithTheirDelay)
{
    // Each comma adds 1000 ms on top of the normal delay. For "1,2,,3" at 15 steps, tone 2 starts
    // at 150 + 1000 = 1150 ms and tone 3 at 1150 + 150 + 2000 = 3300 ms. A typed "#" comes out as
    // "+", and lower-case key letters come out as capitals.
    const ReadCase cases[] = {
        {{}, DialMode::None, "", 18, "", {}},
        {{"5550123"}, DialMode::None, "", 18, "", {}},
        // After "--" nothing is an option: a number for the window.
        {{"--", "--send"}, DialMode::None, "", 18, "", {}},
        {{"--send", "12"}, DialMode::Send, "", 18, "12", {0ms, 180ms}},
        {{"--send=*#+"}, DialMode::Send, "", 18, "*++", {0ms, 180ms, 360ms}},
        {{"--delay", "25", "--send", "ab"}, DialMode::Send, "", 25, "AB", {0ms, 250ms}},
        {{"--send", "1,2,,3", "--delay=15"}, DialMode::Send, "", 15, "123", {0ms, 1150ms, 3300ms}},
        {{"--wav", "out.wav", "9d"}, DialMode::Wav, "out.wav", 18, "9D", {0ms, 180ms}},
        {{"9d", "--wav", "-out.wav"}, DialMode::Wav, "-out.wav", 18, "9D", {0ms, 180ms}},
        {{"--wav=a b.wav", "--delay", "20", "--", "0"}, DialMode::Wav, "a b.wav", 20, "0", {0ms}},
    };
    for (const ReadCase& c : cases) {
        // Built up in a loop because the first row has no arguments at all, so there may be no
        // first element to show.
        std::string shown;
        for (const std::string& a : c.args)
            shown += " " + a;
        SCOPED_TRACE(shown);
        const auto read = dialer::ReadDialCommand(c.args);
        ASSERT_TRUE(std::holds_alternative<DialCommand>(read));
        const DialCommand& command = std::get<DialCommand>(read);
        EXPECT_EQ(command.mode, c.mode);
        // The quick check and the full reading must agree on whether the arguments ask for dialing
        // without a window.
        EXPECT_EQ(dialer::IsDialCommand(c.args), c.mode != DialMode::None);
        if (c.mode == DialMode::None)
            continue;
        EXPECT_EQ(command.wavFile, c.file);
        EXPECT_EQ(command.delaySteps, c.delaySteps);
        // The plan is gathered into one string and one list, so a failure prints the whole
        // sequence, and a missing or surplus tone shows up as well as a wrong one.
        std::string displays;
        std::vector<std::chrono::milliseconds> at;
        for (const dialer::PlannedTone& tone : command.plan.tones) {
            displays += tone.display;
            at.push_back(tone.at);
        }
        EXPECT_EQ(displays, c.displays);
        EXPECT_EQ(at, c.at);
    }
}

struct RefusedCase {
    std::vector<std::string> args;
    // The problem together with the words that go with it, compared in order. For CannotDial these
    // are the offending character in printable form and its position counted from 1.
    DialCommandError error;
};

TEST(DialCommand, RefusesWhatItCannotDialAndSaysWhy)
{
    // Positions count characters, not bytes: the two bytes C3 A9 are one character, so after "1"
    // it is reported at position 2. The first bad character is the one named, which is why the
    // newline behind it goes unmentioned. An empty value is a missing one for --wav and --device,
    // a bad delay for --delay, and nothing to dial for --send. A delay must be written plainly:
    // "018" and "+18" are refused although both amount to 18.
    const RefusedCase cases[] = {
        // A character that is no key never becomes part of a file name.
        {{"--send", "12/3"}, {DialProblem::CannotDial, {"/", "3"}}},
        {{"--send", "..1"}, {DialProblem::CannotDial, {".", "1"}}},
        {{"--send", "1e"}, {DialProblem::CannotDial, {"e", "2"}}},
        {{"--send", "1 2"}, {DialProblem::CannotDial, {" ", "2"}}},
        {{"--send", "\xc3\xa9\x31\n"}, {DialProblem::CannotDial, {"\\xC3\\xA9", "1"}}},
        {{"--send", "1\xc3\xa9\n"}, {DialProblem::CannotDial, {"\\xC3\\xA9", "2"}}},
        {{"--send", "12\n"}, {DialProblem::CannotDial, {"\\x0A", "3"}}},
        {{"--send", ""}, {DialProblem::NothingToDial, {}}},
        {{"--send", ",,"}, {DialProblem::NothingToDial, {}}},
        {{"--send", std::string(257, '1')}, {DialProblem::SequenceTooLong, {"256"}}},
        {{"--send"}, {DialProblem::MissingValue, {"--send"}}},
        {{"1", "--wav"}, {DialProblem::MissingValue, {"--wav"}}},
        {{"--wav", "", "1"}, {DialProblem::MissingValue, {"--wav"}}},
        {{"--send", "1", "--delay"}, {DialProblem::MissingValue, {"--delay"}}},
        {{"--send", "1", "--delay", "14"}, {DialProblem::BadDelay, {"14"}}},
        {{"--send", "1", "--delay", "26"}, {DialProblem::BadDelay, {"26"}}},
        {{"--send", "1", "--delay", "018"}, {DialProblem::BadDelay, {"018"}}},
        {{"--send", "1", "--delay", "+18"}, {DialProblem::BadDelay, {"+18"}}},
        {{"--send", "1", "--delay", ""}, {DialProblem::BadDelay, {""}}},
        {{"--send", "1", "--delay", "180"}, {DialProblem::BadDelay, {"180"}}},
        {{"--delay", "20"}, {DialProblem::DelayAlone, {}}},
        {{"--send", "1", "--wav", "f.wav", "2"}, {DialProblem::SendAndWav, {}}},
        {{"--send", "1", "2"}, {DialProblem::ExtraArgument, {"2"}}},
        {{"--wav", "f.wav"}, {DialProblem::MissingSequence, {}}},
        {{"--wav", "f.wav", "1", "2"}, {DialProblem::ExtraArgument, {"2"}}},
        {{"--send", "1", "--sned"}, {DialProblem::UnknownOption, {"--sned"}}},
        {{"-x", "--send", "1"}, {DialProblem::UnknownOption, {"-x"}}},
        {{"--send", "1", "--device"}, {DialProblem::MissingValue, {"--device"}}},
        {{"--send", "1", "--device="}, {DialProblem::MissingValue, {"--device"}}},
        {{"--list-devices", "--send", "1"}, {DialProblem::ListDevicesAlone, {}}},
        {{"--list-devices", "--delay", "20"}, {DialProblem::ListDevicesAlone, {}}},
        {{"--list-devices", "x"}, {DialProblem::ExtraArgument, {"x"}}},
    };
    for (const RefusedCase& c : cases) {
        std::string shown;
        // Cut to 20 characters so that the row with 257 digits does not flood the failure message.
        for (const std::string& a : c.args)
            shown += " " + a.substr(0, 20);
        SCOPED_TRACE(shown);
        const auto read = dialer::ReadDialCommand(c.args);
        ASSERT_TRUE(std::holds_alternative<DialCommandError>(read));
        EXPECT_EQ(std::get<DialCommandError>(read), c.error);
    }
}

TEST(DialCommand, TakesTheDeviceForOneRunAndTheListOfDevices)
{
    // A repeated --device takes the last value, and the word after --device is its value even when
    // it begins with a dash, as "-odd-" does.
    const struct {
        std::vector<std::string> args;
        DialMode mode;
        std::optional<std::string> device;
    } cases[] = {
        {{"--send", "1"}, DialMode::Send, std::nullopt},
        {{"--device", "usb_sink", "--send", "1"}, DialMode::Send, "usb_sink"},
        {{"--send", "1", "--device={0.0.0.00000000}.{ab}"}, DialMode::Send, "{0.0.0.00000000}.{ab}"},
        {{"--device", "a", "--device", "b", "--send", "1"}, DialMode::Send, "b"},
        {{"--device", "-odd-", "--wav", "f.wav", "1"}, DialMode::Wav, "-odd-"},
        {{"--list-devices"}, DialMode::ListDevices, std::nullopt},
        {{"--device", "x"}, DialMode::None, std::nullopt},  // the window's run: its own reading
    };
    for (const auto& c : cases) {
        // Needs at least one argument in every row, since front() on an empty vector is undefined.
        SCOPED_TRACE(c.args.front());
        const auto read = dialer::ReadDialCommand(c.args);
        ASSERT_TRUE(std::holds_alternative<DialCommand>(read));
        EXPECT_EQ(std::get<DialCommand>(read).mode, c.mode);
        // For a window's run the device in this result is left unchecked, so the empty value in
        // the last row is no expectation.
        if (c.mode != DialMode::None) {
            EXPECT_EQ(std::get<DialCommand>(read).device, c.device);
        }
    }
}

TEST(DialCommand, TheWindowsRunHasItsDeviceTakenOutOfTheArguments)
{
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> device;
        std::vector<std::string> left;
    } cases[] = {
        {{"5550123"}, std::nullopt, {"5550123"}},
        {{"--device", "usb", "5550123"}, "usb", {"5550123"}},
        {{"5550123", "--device=usb"}, "usb", {"5550123"}},
        {{"--", "--device", "usb"}, std::nullopt, {"--", "--device", "usb"}},
    };
    for (const auto& c : cases) {
        // A copy, because TakeDeviceOption removes the option and its value from the vector it is
        // given, while the table row is const.
        std::vector<std::string> args = c.args;
        const auto taken = dialer::TakeDeviceOption(args);
        // Success holds an optional: an empty one means that no device was named, which is
        // different from the error alternative. Arguments behind "--" stay where they are.
        ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(taken));
        EXPECT_EQ(std::get<std::optional<std::string>>(taken), c.device);
        EXPECT_EQ(args, c.left);
    }
    std::vector<std::string> bare = {"--device"};
    EXPECT_EQ(std::get<DialCommandError>(dialer::TakeDeviceOption(bare)),
              (DialCommandError{DialProblem::MissingValue, {"--device"}}));
}

TEST(DialCommand, EveryDelayFrom15To25IsTakenAndSpacesTheTones)
{
    for (int steps = dialer::kMinDelaySteps; steps <= dialer::kMaxDelaySteps; ++steps) {
        // The comma after "1" delays tone 2, while 2 and 3 are apart by the delay alone. At 18
        // steps the tones start at 0, 1180 and 1360 ms. The last comma has no tone after it to
        // push back, so it is kept as the trailing pause.
        const auto read = dialer::ReadDialCommand({"--delay", std::to_string(steps), "--send", "1,23,"});
        ASSERT_TRUE(std::holds_alternative<DialCommand>(read)) << steps;
        const dialer::SendPlan& plan = std::get<DialCommand>(read).plan;
        // Must stop the test on a mismatch, because the lines below index into the tones.
        ASSERT_EQ(plan.tones.size(), 3u);
        const std::chrono::milliseconds delay(steps * 10);
        EXPECT_EQ(plan.tones[1].at, delay + 1000ms);
        EXPECT_EQ(plan.tones[2].at, 2 * delay + 1000ms);
        EXPECT_EQ(plan.trailingPause, 1000ms);
    }
}

TEST(DialCommand, PlayPlanCallsEachToneAtItsTime)
{
    dialer::SendPlan plan;
    plan.tones = {{'1', 0ms}, {'2', 150ms}, {'3', 400ms}};
    // Taken before the call, so the measured times can only be longer than those PlayPlan itself
    // counts, and the lower bounds below hold.
    const auto start = std::chrono::steady_clock::now();
    std::string played;
    std::vector<std::chrono::steady_clock::duration> when;
    // The callback writes to locals that are read straight after the call, so this relies on
    // PlayPlan returning only after the last tone was called.
    dialer::PlayPlan(plan, [&](char display) {
        played += display;
        when.push_back(std::chrono::steady_clock::now() - start);
    });
    EXPECT_EQ(played, "123");
    ASSERT_EQ(when.size(), 3u);
    // Never early; late only by the scheduler's wake-up.
    EXPECT_GE(when[1], 150ms);
    EXPECT_GE(when[2], 400ms);
    // Also tells start times from gaps: if 400 ms were waited after the second tone, the third
    // would come at 150 + 400 = 550 ms, beyond the 500 ms allowed.
    EXPECT_LT(when[2], 400ms + 100ms);
}

}  // namespace
