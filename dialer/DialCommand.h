// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialing from the command line without a window, read alike by both front
// ends: --send SEQUENCE plays it, --wav FILE SEQUENCE writes what would be
// played, --delay N sets the step between tones for either. A sequence holds
// what the keypad types (0-9, A-D in either case, * and #, with + as #) and
// "," for a one-second pause. Errors are identifiers with their arguments;
// each front end words them in the user's language.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dialer {

inline constexpr int kMinDelaySteps = 15;
inline constexpr int kMaxDelaySteps = 25;
inline constexpr int kDefaultDelaySteps = 18;
inline constexpr std::chrono::milliseconds kCommaPause{1000};
// A file of this many pauses is already over four minutes long; far longer
// would only fill the memory and the disk.
inline constexpr std::size_t kMaxSequenceChars = 256;

// One tone of a sequence: the display character whose sound it plays (so its
// file name comes from the keypad table alone) and when it is called,
// counted from the first tone's call.
struct PlannedTone {
    char display;
    std::chrono::milliseconds at;
};

struct SendPlan {
    std::vector<PlannedTone> tones;
    // Pauses after the last tone (",," at the end): waited for, or written
    // as silence, after the last tone has been heard.
    std::chrono::milliseconds trailingPause{0};
};

enum class DialMode { None, Send, Wav, ListDevices };

struct DialCommand {
    DialMode mode = DialMode::None;
    std::string wavFile;  // for Wav: where the user wants the file
    int delaySteps = kDefaultDelaySteps;
    SendPlan plan;
    // --device NAME: the output for this run instead of the one chosen in Settings.
    std::optional<std::string> device;
};

enum class DialProblem {
    MissingValue,      // args: the option
    UnknownOption,     // args: the option, printable
    BadDelay,          // args: the value given, printable
    CannotDial,        // args: the character, printable; its position (from 1)
    NothingToDial,     // the sequence has no tone
    SequenceTooLong,   // args: the limit
    SendAndWav,        // both asked for at once
    DelayAlone,        // --delay without --send or --wav
    ExtraArgument,     // args: the argument, printable
    MissingSequence,   // --wav FILE without a sequence
    ListDevicesAlone,  // --list-devices with --send, --wav or --delay
};

struct DialCommandError {
    DialProblem problem;
    std::vector<std::string> args;

    friend bool operator==(const DialCommandError&, const DialCommandError&) = default;
};

// Whether the arguments (the program's name left out) ask for dialing
// without a window: they hold --send, --wav, --delay or --list-devices
// before any "--".
bool IsDialCommand(const std::vector<std::string>& args);

// The window's run: takes "--device NAME" (or "--device=NAME") out of
// `args` and gives NAME; nullopt when there is none; an error when it has no
// value. The last one given counts.
std::variant<std::optional<std::string>, DialCommandError> TakeDeviceOption(std::vector<std::string>& args);

// The command, or why it cannot be run. Mode None when the arguments do not
// ask for dialing (IsDialCommand is false): they are the window's.
std::variant<DialCommand, DialCommandError> ReadDialCommand(const std::vector<std::string>& args);

// The tones of a sequence at `delaySteps` × 10 ms apart, a "," adding a
// second; the first character that cannot be dialed is an error.
std::variant<SendPlan, DialCommandError> PlanSequence(std::string_view sequence, int delaySteps);

// Calls `play` with each tone's display character at its time after the
// first call (on a monotonic clock, sleeping between) and returns right after
// the last call.
void PlayPlan(const SendPlan& plan, const std::function<void(char display)>& play);

}  // namespace dialer
