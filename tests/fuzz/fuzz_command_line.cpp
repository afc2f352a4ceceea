// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the command line. The input, split at NUL bytes, is what
// follows the program's name. Whatever it holds, the start ends at once with a
// text for its stream, or goes on with a number the keypad could have typed
// (which reaches a running copy unchanged), or with an error box whose text
// echoes nothing unprintable.
#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/InstanceRequest.h"
#include "dialer/Keypad.h"
#include "dialer/TelNumber.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "command line rule broken: %s\n", what);
        std::abort();
    }
}

// The parser reads the program's name and version from the application object.
void NeedApplication()
{
    static int argc = 1;
    static char name[] = "kalvoro";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = [] {
        auto* made = new QCoreApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kalvoro"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
        return made;
    }();
    static_cast<void>(application);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NeedApplication();
    QStringList arguments{QStringLiteral("kalvoro")};
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (arguments.size() < 16) {
        const std::size_t end = in.find('\0');
        const std::string_view argument = in.substr(0, end);
        arguments.push_back(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
        if (end == std::string_view::npos)
            break;
        in.remove_prefix(end + 1);
    }

    const CommandLine result = ParseCommandLine(arguments);
    if (result.exitNow) {
        Check(!result.number && result.numberError.isEmpty(), "an ending start also took a number");
        Check(result.exitCode == 0 || result.exitCode == 1, "exit status neither 0 nor 1");
        Check(!result.output.isEmpty(), "an ending start says nothing");
        return 0;
    }
    Check(result.exitCode == 0 && result.output.isEmpty(), "a start that goes on has output");
    Check(!(result.number && !result.numberError.isEmpty()), "both a number and an error");
    if (result.number) {
        const std::string& number = *result.number;
        Check(!number.empty() && number.size() <= dialer::kMaxTelText, "number length out of bounds");
        for (const char c : number)
            Check(dialer::KeyForDisplay(c) != nullptr, "a character the keypad cannot type");
        const instance::Request request{instance::Request::Kind::Dial, number};
        std::string line = instance::FormatRequest(request);
        Check(line.size() <= instance::kMaxRequestBytes, "the request is longer than a running copy reads");
        line.pop_back();
        Check(instance::ParseRequest(line) == request, "the number does not reach a running copy unchanged");
    }
    for (const QChar c : result.numberError)
        Check(c.unicode() >= 0x20 && c.unicode() < 0x7F, "the error box echoes an unprintable character");
    return 0;
}
