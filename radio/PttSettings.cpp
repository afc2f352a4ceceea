// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/PttSettings.h"

#include <cstddef>

#include "dialer/TelNumber.h"
#include "dialer/WholeNumber.h"

namespace radio {

namespace {

// Turns keying settings into text and back, in three forms: command line options, stored key and
// value pairs, and the one-line keying text such as "rts:/dev/ttyS0". ReadPttOptions and
// ReadPttSettings both give the keying text to ReadKeying and the numbers to wholeNumber, with the
// same limits. They differ on a bad value: the options stop at the first one and return the error,
// while the stored pairs report it and go on with the value they had. KeyingText and
// WritePttSettings write the forms that the readers take.
constexpr std::string_view kPtt = "--ptt";
constexpr std::string_view kInvert = "--ptt-invert";
constexpr std::string_view kLeadIn = "--lead-in";
constexpr std::string_view kTail = "--tail";
constexpr std::string_view kTimeOut = "--ptt-timeout";

std::optional<int> wholeNumber(std::string_view text, int low, int high)
{
    return dialer::WholeNumberIn(text, low, high, 9);
}

// A host name, an IPv4 address or a bracketed IPv6 one: nothing a resolver
// or a log could take for something else.
bool isHost(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    // The brackets keep the colons of an IPv6 address apart from the one before the port; a colon
    // outside brackets is refused below. The least size of 3 rules out "[]".
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (const char c : host.substr(1, host.size() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        return true;
    }
    for (const char c : host)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.'))
            return false;
    return host.front() != '-';
}

// A device path or port name: printable, without control characters.
bool isPortName(std::string_view port)
{
    if (port.empty() || port.size() > 255)
        return false;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would be
    // negative there and be refused as control characters.
    for (const char c : port)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

PttError badKeying(std::string_view text)
{
    return PttError{PttProblem::BadKeying, {dialer::PrintableExcerpt(text)}};
}

// joined is what follows "=" in the same argument. No value means that it stands in the next
// argument, which is not the same as the empty value of "--ptt=". It is a view into the argument,
// so it must not outlive it.
struct Named {
    std::string_view option;
    std::optional<std::string_view> joined;
};

std::optional<Named> pttOption(std::string_view arg)
{
    for (const std::string_view option : {kPtt, kLeadIn, kTail, kTimeOut}) {
        if (arg == option)
            return Named{option, std::nullopt};
        // The "=" has to follow the name directly; otherwise "--ptt-timeout=5" would match "--ptt"
        // as well.
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=')
            return Named{option, arg.substr(option.size() + 1)};
    }
    // Takes no value, so only the bare word matches; "--ptt-invert=1" is not recognised and is
    // passed on with the other arguments.
    if (arg == kInvert)
        return Named{kInvert, std::nullopt};
    return std::nullopt;
}

}  // namespace

std::variant<PttSettings, PttError> ReadKeying(std::string_view text, PttSettings base)
{
    PttSettings s = base;
    // The fields that belong to one method are reset, so none is carried over from the method in
    // base. The others, such as invert and the times, keep base's values because the keying text
    // does not carry them.
    s.port.clear();
    s.rigModel = 0;
    s.gpio = kDefaultCm108Gpio;
    if (text == "none" || text.empty()) {
        s.method = PttMethod::None;
        return s;
    }
    // Only the first colon ends the kind; the rest may hold more, and each kind below splits it in
    // its own way.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return badKeying(text);
    const std::string_view kind = text.substr(0, colon);
    const std::string_view rest = text.substr(colon + 1);
    if (kind == "rigctld") {
        // The last colon is the one before the port number: "[::1]:4532" splits into "[::1]" and
        // "4532". Both parts are checked, but s.port keeps them together.
        const std::size_t last = rest.rfind(':');
        if (last == std::string_view::npos || !isHost(rest.substr(0, last)) ||
            !wholeNumber(rest.substr(last + 1), 1, 65535))
            return badKeying(text);
        s.method = PttMethod::Rigctld;
        s.port = std::string(rest);
        return s;
    }
    if (kind == "hamlib") {
        // Here the first colon counts, because the model number comes first and the port name may
        // itself contain colons.
        const std::size_t next = rest.find(':');
        if (next == std::string_view::npos)
            return badKeying(text);
        const std::optional<int> model = wholeNumber(rest.substr(0, next), 1, 99999999);
        if (!model || !isPortName(rest.substr(next + 1)))
            return badKeying(text);
        s.method = PttMethod::Hamlib;
        s.rigModel = *model;
        s.port = std::string(rest.substr(next + 1));
        return s;
    }
    if (kind == "rts" || kind == "dtr") {
        if (!isPortName(rest))
            return badKeying(text);
        s.method = kind == "rts" ? PttMethod::Rts : PttMethod::Dtr;
        s.port = std::string(rest);
        return s;
    }
    if (kind == "cm108") {
        std::string_view device = rest;
        // A number after the last colon is the GPIO: "/dev/hidraw0:3" gives the device
        // "/dev/hidraw0" and GPIO 3. Without a colon the default set above stands. A device name
        // with a colon in it therefore needs its GPIO written out.
        const std::size_t last = rest.rfind(':');
        if (last != std::string_view::npos) {
            const std::optional<int> gpio = wholeNumber(rest.substr(last + 1), 1, 8);
            if (!gpio)
                return badKeying(text);
            s.gpio = *gpio;
            device = rest.substr(0, last);
        }
        if (!isPortName(device))
            return badKeying(text);
        s.method = PttMethod::Cm108;
        s.port = std::string(device);
        return s;
    }
    return badKeying(text);
}

std::string KeyingText(const PttSettings& s)
{
    switch (s.method) {
    case PttMethod::None: return "none";
    case PttMethod::Rigctld: return "rigctld:" + s.port;
    case PttMethod::Hamlib: return "hamlib:" + std::to_string(s.rigModel) + ":" + s.port;
    case PttMethod::Rts: return "rts:" + s.port;
    case PttMethod::Dtr: return "dtr:" + s.port;
    // The GPIO is written even when it is the default, so that a colon in the device name is not
    // taken for the one before the GPIO when the text is read again.
    case PttMethod::Cm108: return "cm108:" + s.port + ":" + std::to_string(s.gpio);
    }
    return "none";
}

PttSettings ReadPttSettings(const std::map<std::string, std::string>& keys, std::vector<PttError>* problems)
{
    PttSettings s;
    // Callers that do not want the problems pass null; the reading is the same either way.
    const auto note = [&](PttProblem problem, const std::string& value) {
        if (problems)
            problems->push_back({problem, {dialer::PrintableExcerpt(value)}});
    };
    if (const auto it = keys.find("Keying"); it != keys.end()) {
        auto read = ReadKeying(it->second, s);
        if (auto* settings = std::get_if<PttSettings>(&read))
            s = *settings;
        else
            note(PttProblem::BadKeying, it->second);
    }
    if (const auto it = keys.find("Invert"); it != keys.end()) {
        if (it->second == "1" || it->second == "0")
            s.invert = it->second == "1";
        else
            note(PttProblem::BadKeying, it->second);
    }
    // Each row points into s, so a good number is stored straight in its field and a bad one
    // leaves the field alone.
    const struct {
        const char* key;
        int* value;
        int high;
        PttProblem problem;
    } numbers[] = {
        {"LeadIn", &s.leadInMs, kMaxLeadInMs, PttProblem::BadLeadIn},
        {"Tail", &s.tailMs, kMaxTailMs, PttProblem::BadTail},
        {"TimeOut", &s.timeOutS, kMaxTimeOutS, PttProblem::BadTimeOut},
    };
    for (const auto& n : numbers) {
        const auto it = keys.find(n.key);
        if (it == keys.end())
            continue;
        // The time-out must be at least 1, while the lead-in and the tail may be 0.
        const int low = n.problem == PttProblem::BadTimeOut ? 1 : 0;
        if (const std::optional<int> value = wholeNumber(it->second, low, n.high))
            *n.value = *value;
        else
            note(n.problem, it->second);
    }
    return s;
}

// The keys must be spelt as ReadPttSettings looks them up; it passes over a key it does not know
// without reporting it.
std::vector<std::pair<std::string, std::string>> WritePttSettings(const PttSettings& s)
{
    return {
        {"Keying", KeyingText(s)},
        {"Invert", s.invert ? "1" : "0"},
        {"LeadIn", std::to_string(s.leadInMs)},
        {"Tail", std::to_string(s.tailMs)},
        {"TimeOut", std::to_string(s.timeOutS)},
    };
}

std::variant<PttOptions, PttError> ReadPttOptions(const std::vector<std::string>& args, const PttSettings& base)
{
    PttOptions result;
    PttSettings s = base;
    bool given = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The "--" and all after it go to rest in their order, even words that look like these
        // options: "-- --ptt none" leaves all three there.
        if (arg == "--")
            optionsEnded = true;
        const std::optional<Named> named = optionsEnded ? std::nullopt : pttOption(arg);
        if (!named) {
            result.rest.push_back(arg);
            continue;
        }
        given = true;
        if (named->option == kInvert) {
            s.invert = true;
            continue;
        }
        std::string value;
        if (named->joined) {
            value = std::string(*named->joined);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, and the increment
            // keeps the loop from reading it a second time.
            value = args[++i];
        } else {
            // Left for the dial command's reader, which says what is missing.
            result.rest.push_back(arg);
            continue;
        }
        if (named->option == kPtt) {
            // s is the base here, so a lead-in or an inversion given before --ptt is kept. If
            // --ptt is given twice, the later one decides the method.
            auto read = ReadKeying(value, s);
            if (auto* error = std::get_if<PttError>(&read))
                return *error;
            s = std::get<PttSettings>(read);
            continue;
        }
        const struct {
            std::string_view option;
            int* value;
            int low;
            int high;
            PttProblem problem;
        } numbers[] = {
            {kLeadIn, &s.leadInMs, 0, kMaxLeadInMs, PttProblem::BadLeadIn},
            {kTail, &s.tailMs, 0, kMaxTailMs, PttProblem::BadTail},
            {kTimeOut, &s.timeOutS, 1, kMaxTimeOutS, PttProblem::BadTimeOut},
        };
        for (const auto& n : numbers) {
            if (named->option != n.option)
                continue;
            // An option given again overwrites the earlier number, but each is checked as it is
            // read, so a bad one ends the reading even if a good one follows.
            const std::optional<int> number = wholeNumber(value, n.low, n.high);
            if (!number)
                return PttError{n.problem, {dialer::PrintableExcerpt(value)}};
            *n.value = *number;
        }
    }
    // Assigned only when one of these options was seen, so that the caller can tell base left
    // alone from settings given on the command line.
    if (given)
        result.settings = s;
    return result;
}

}  // namespace radio
