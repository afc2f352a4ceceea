// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/DialCommand.h"

#include <initializer_list>
#include <optional>
#include <thread>

#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"
#include "dialer/WholeNumber.h"

namespace dialer {

namespace {

constexpr std::string_view kSend = "--send";
constexpr std::string_view kWav = "--wav";
constexpr std::string_view kDelay = "--delay";
constexpr std::string_view kDevice = "--device";
constexpr std::string_view kListDevices = "--list-devices";

// The option an argument names, with a value joined by "=" when it has one.
struct Named {
    std::string_view option;
    std::optional<std::string_view> joined;
};

// Matches a bare option or one followed directly by "=". "--delay=20" gives joined "20" and
// "--delay=" gives a joined empty string, which callers must tell apart from no joined value.
// "--delayed" matches nothing, because the character after the option's name has to be "=".
std::optional<Named> namedOption(std::string_view arg, std::initializer_list<std::string_view> options)
{
    for (const std::string_view option : options) {
        if (arg == option)
            return Named{option, std::nullopt};
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=')
            return Named{option, arg.substr(option.size() + 1)};
    }
    return std::nullopt;
}

// "--list-devices" takes no value, so it is compared whole and "--list-devices=x" is not
// recognised. "--device" is left out because TakeDeviceOption removes it from the arguments before
// ReadDialCommand uses this lookup.
std::optional<Named> dialOption(std::string_view arg)
{
    if (arg == kListDevices)
        return Named{kListDevices, std::nullopt};
    return namedOption(arg, {kSend, kWav, kDelay});
}

std::optional<int> delayStepsOf(std::string_view text)
{
    return WholeNumberIn(text, kMinDelaySteps, kMaxDelaySteps, 2);
}

// The bytes of the UTF-8 character that starts at `at` (one byte where the
// text is not UTF-8), so that an error names the whole character.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    std::size_t n = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, and no character is longer than four
    // bytes. For "é" (C3 A9) the second byte passes the test and the length is 2.
    while (at + n < text.size() && n < 4 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace

// Looks at each argument up to "--" on its own, without pairing options with their values.
// "--device" alone does not make a dial command.
bool IsDialCommand(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (dialOption(arg))
            return true;
    }
    return false;
}

// Removes each "--device" and its value from `args`, so the later parsing never meets them. When
// the option is repeated the last value wins. On an error `args` may already have lost earlier
// occurrences.
std::variant<std::optional<std::string>, DialCommandError> TakeDeviceOption(std::vector<std::string>& args)
{
    std::optional<std::string> device;
    // `i` moves on only past arguments that stay; after an erase the next argument has slid into
    // place `i`.
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == "--")
            break;
        const std::optional<Named> named = namedOption(args[i], {kDevice});
        if (!named) {
            ++i;
            continue;
        }
        std::size_t taken = 1;
        if (named->joined) {
            device = std::string(*named->joined);
        } else if (i + 1 < args.size()) {
            device = args[i + 1];
            taken = 2;
        } else {
            return DialCommandError{DialProblem::MissingValue, {std::string(kDevice)}};
        }
        // Catches both "--device=" and a separate empty argument.
        if (device->empty())
            return DialCommandError{DialProblem::MissingValue, {std::string(kDevice)}};
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + taken));
    }
    return device;
}

// Turns the sequence into tones with start times counted from the first character. With 18 delay
// steps "12" puts the tones at 0 and 180 ms; a comma between them moves the second one later by
// kCommaPause.
std::variant<SendPlan, DialCommandError> PlanSequence(std::string_view sequence, int delaySteps)
{
    if (sequence.size() > kMaxSequenceChars)
        return DialCommandError{DialProblem::SequenceTooLong, {std::to_string(kMaxSequenceChars)}};
    const std::chrono::milliseconds delay(delaySteps * 10);
    SendPlan plan;
    std::chrono::milliseconds at{0};
    // Counts characters from 1 for the error message, while `i` counts bytes: "12x" reports
    // position 3 if "x" has no key.
    std::size_t position = 0;
    for (std::size_t i = 0; i < sequence.size();) {
        ++position;
        const char c = sequence[i];
        const std::size_t length = characterLength(sequence, i);
        if (c == ',') {
            at += kCommaPause;
            // Sums only the commas after the last tone, since each tone sets it back to zero.
            // Pauses before a tone are already part of that tone's `at`.
            plan.trailingPause += kCommaPause;
        } else {
            // "#" is the keypad's caption of the key that enters "+".
            const Key* key = c == '#' ? KeyForCaption(c) : KeyForTyped(c);
            if (key == nullptr)
                return DialCommandError{DialProblem::CannotDial,
                                        {PrintableExcerpt(sequence.substr(i, length)), std::to_string(position)}};
            plan.tones.push_back({key->display, at});
            plan.trailingPause = std::chrono::milliseconds{0};
            at += delay;
        }
        i += length;
    }
    // Reached by an empty sequence and by one made only of commas.
    if (plan.tones.empty())
        return DialCommandError{DialProblem::NothingToDial, {}};
    return plan;
}

// Without a dial option this returns a default command and reports no error. Otherwise the device
// is taken out first, then options and positional arguments are collected, and only then are their
// combinations checked, so the order of options does not matter.
std::variant<DialCommand, DialCommandError> ReadDialCommand(const std::vector<std::string>& args)
{
    DialCommand command;
    if (!IsDialCommand(args))
        return command;
    std::vector<std::string> rest = args;
    auto device = TakeDeviceOption(rest);
    if (auto* error = std::get_if<DialCommandError>(&device))
        return std::move(*error);
    command.device = std::get<std::optional<std::string>>(device);
    bool listDevices = false;
    std::optional<std::string> send;
    std::optional<std::string> wav;
    std::optional<std::string> delay;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        // A lone "-" and an empty argument count as positional, as does everything after "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::optional<Named> named = dialOption(arg);
        if (!named)
            return DialCommandError{DialProblem::UnknownOption, {PrintableExcerpt(arg)}};
        if (named->option == kListDevices) {
            listDevices = true;
            continue;
        }
        std::string value;
        if (named->joined) {
            value = std::string(*named->joined);
        } else if (i + 1 < rest.size()) {
            // Taken whatever it looks like: a file name may start with "-".
            value = rest[++i];
        } else {
            return DialCommandError{DialProblem::MissingValue, {std::string(named->option)}};
        }
        // A repeated option overwrites its earlier value.
        if (named->option == kSend)
            send = std::move(value);
        else if (named->option == kWav)
            wav = std::move(value);
        else
            delay = std::move(value);
    }
    // A device may still accompany "--list-devices", as it was stored in the command before this
    // check.
    if (listDevices) {
        if (send || wav || delay)
            return DialCommandError{DialProblem::ListDevicesAlone, {}};
        if (!positional.empty())
            return DialCommandError{DialProblem::ExtraArgument, {PrintableExcerpt(positional.front())}};
        command.mode = DialMode::ListDevices;
        return command;
    }
    if (send && wav)
        return DialCommandError{DialProblem::SendAndWav, {}};
    if (!send && !wav)
        return DialCommandError{DialProblem::DelayAlone, {}};
    if (delay) {
        const std::optional<int> steps = delayStepsOf(*delay);
        if (!steps)
            return DialCommandError{DialProblem::BadDelay, {PrintableExcerpt(*delay)}};
        command.delaySteps = *steps;
    }
    std::string sequence;
    if (send) {
        // "--send" carries the sequence as its own value, so any positional argument is surplus.
        // With "--wav" the value is the file and the sequence is the one positional argument.
        if (!positional.empty())
            return DialCommandError{DialProblem::ExtraArgument, {PrintableExcerpt(positional.front())}};
        command.mode = DialMode::Send;
        sequence = *send;
    } else {
        if (positional.empty())
            return DialCommandError{DialProblem::MissingSequence, {}};
        if (positional.size() > 1)
            return DialCommandError{DialProblem::ExtraArgument, {PrintableExcerpt(positional[1])}};
        if (wav->empty())
            return DialCommandError{DialProblem::MissingValue, {std::string(kWav)}};
        command.mode = DialMode::Wav;
        command.wavFile = *wav;
        sequence = positional.front();
    }
    // Runs after the delay is settled, because the start times are computed from it.
    auto plan = PlanSequence(sequence, command.delaySteps);
    if (auto* error = std::get_if<DialCommandError>(&plan))
        return std::move(*error);
    command.plan = std::move(std::get<SendPlan>(plan));
    return command;
}

// Blocks the calling thread until the last tone has been handed to `play`; it does not wait out
// `trailingPause`. Every due time is measured from the one starting point, so time spent in `play`
// does not add up: if the first call takes 5 ms, a tone planned at 180 ms is still due at 180 ms.
// A tone whose time has already passed is played at once.
void PlayPlan(const SendPlan& plan, const std::function<void(char display)>& play)
{
    const auto first = std::chrono::steady_clock::now();
    for (const PlannedTone& tone : plan.tones) {
        // Some clocks wake a sleeper a little before its time (Wine's by up to a
        // millisecond): a tone is never started early.
        const auto due = first + tone.at;
        while (std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_until(due);
        play(tone.display);
    }
}

}  // namespace dialer
