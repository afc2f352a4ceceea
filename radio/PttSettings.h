// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the radio is keyed around a pass: the method and where it is reached
// (one text, as --ptt takes it and the settings file keeps it), and the timing.
// Read from and written to text keys, so the settings file holds it as its
// [Radio] section. Errors are identifiers with their arguments; each front
// end words them.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace radio {

enum class PttMethod {
    None,     // nothing is keyed (the default)
    Rigctld,  // a running rigctld, spoken to over TCP: `port` is HOST:PORT
    Hamlib,   // a rig by its Hamlib model number over CAT: `port` is the rig's port
    Rts,      // a serial port's RTS line: `port` names it
    Dtr,      // a serial port's DTR line
    Cm108,    // a CM108 sound adapter's GPIO through Hamlib: `port` is its HID device
};

inline constexpr int kDefaultLeadInMs = 300;
inline constexpr int kMaxLeadInMs = 2000;
inline constexpr int kDefaultTailMs = 100;
inline constexpr int kMaxTailMs = 2000;
inline constexpr int kDefaultTimeOutS = 60;
inline constexpr int kMaxTimeOutS = 600;
inline constexpr int kDefaultCm108Gpio = 3;

struct PttSettings {
    PttMethod method = PttMethod::None;
    std::string port;                 // see PttMethod
    int rigModel = 0;                 // Hamlib only
    int gpio = kDefaultCm108Gpio;     // CM108 only: 1 to 8
    bool invert = false;              // RTS and DTR: keyed is the line low
    int leadInMs = kDefaultLeadInMs;  // keyed this long before the first tone
    int tailMs = kDefaultTailMs;      // and this long after the last has been heard
    int timeOutS = kDefaultTimeOutS;  // never keyed longer than this at a stretch

    friend bool operator==(const PttSettings&, const PttSettings&) = default;
};

enum class PttProblem {
    BadKeying,   // args: the value given, printable
    BadLeadIn,   // args: the value given, printable
    BadTail,     // args: the value given, printable
    BadTimeOut,  // args: the value given, printable
    PttAlone,    // a keying option without --send
};

struct PttError {
    PttProblem problem;
    std::vector<std::string> args;

    friend bool operator==(const PttError&, const PttError&) = default;
};

// The keying as one text: "none", "rigctld:HOST:PORT", "hamlib:MODEL:PORT",
// "rts:PORT", "dtr:PORT", "cm108:DEVICE[:GPIO]". Only the method and where
// it is reached are read; the rest of `base` is kept.
std::variant<PttSettings, PttError> ReadKeying(std::string_view text, PttSettings base = {});
std::string KeyingText(const PttSettings& settings);

// The settings file's [Radio] section: Keying, Invert, LeadIn, Tail and
// TimeOut. A key missing keeps its default; a value that cannot be read
// keeps its default too, and says so in `problems`.
PttSettings ReadPttSettings(const std::map<std::string, std::string>& keys, std::vector<PttError>* problems = nullptr);
std::vector<std::pair<std::string, std::string>> WritePttSettings(const PttSettings& settings);

// The command line's keying options for one run (--ptt, --ptt-invert,
// --lead-in MS, --tail MS, --ptt-timeout S), taken out of
// `args`; what is left is the rest of the command line. `base` is the
// settings file's choice, which a given option overrides. nullopt where no
// keying option was given.
struct PttOptions {
    std::optional<PttSettings> settings;
    std::vector<std::string> rest;
};
std::variant<PttOptions, PttError> ReadPttOptions(const std::vector<std::string>& args, const PttSettings& base);

}  // namespace radio
