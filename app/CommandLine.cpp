// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <string>
#include <variant>
#include <vector>

#include "dialer/CommandLineNumber.h"
#include "presenters/CommandLineTexts.h"
#include "radio/PttSettings.h"

namespace {

// The core's command-line texts through Qt's catalogue (Qt Core alone: the
// command line is read before any window exists).
std::string CoreTranslate(const char* context, const char* source)
{
    // toStdString gives UTF-8 and the fromStdString calls below read UTF-8, so translated accents
    // survive the way through the core's std::string texts.
    return QCoreApplication::translate(context, source).toStdString();
}

}  // namespace

QString DialCommandErrorText(const dialer::DialCommandError& error)
{
    return QString::fromStdString(presenters::DialCommandWording(error, CoreTranslate));
}

QString PttErrorText(const radio::PttError& error)
{
    return QString::fromStdString(presenters::PttWording(error, CoreTranslate));
}

// The arguments are read twice: Qt's parser checks the syntax and serves help, version, --device
// and NUMBER, then the core's readers take the same words for keying and dialing. Each stage
// returns once it has an outcome, so their order is the precedence: an unknown option beats
// --help, and --help beats a --ptt value the core would refuse.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "A touch-tone (DTMF) dialer. Starts with NUMBER in its display, ready to dial "
                       "with RE/DIAL or Enter. When Kalvoro is already running, the number goes to "
                       "its window instead. With --send or --wav it dials without a window and ends "
                       "with status 0 when done, or 1 with the reason on stderr. Right click the window, "
                       "or press F2, for its Settings."));
    // Our own help option: the standard one also offers Qt's options, which this
    // command line does not take (it is read before the window system starts).
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Displays this help."));
    parser.addOption(help);
    // Our own version option too: Qt's says what it does in another voice
    // than our texts in some languages (Czech: an infinitive beside our third
    // person), and the help reads as one text.
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("CommandLine", "Displays version information."));
    parser.addOption(version);
    // Listed here for the help; the core reads them (dialer::ReadDialCommand),
    // as the Windows program does.
    parser.addOption(QCommandLineOption(
        QStringLiteral("send"),
        QCoreApplication::translate("CommandLine",
                                    "Dials SEQUENCE without a window and ends when its last tone has been heard. "
                                    "SEQUENCE holds 0-9, A-D, * and # (or +) as on the keypad, and a comma for a "
                                    "one-second pause."),
        QCoreApplication::translate("CommandLine", "SEQUENCE")));
    // Qt gives --wav one value, FILE, so the SEQUENCE after it counts as a positional argument.
    // The dial branch below returns before positional arguments are counted, so it is not mistaken
    // for a NUMBER.
    parser.addOption(QCommandLineOption(
        QStringLiteral("wav"),
        QCoreApplication::translate("CommandLine",
                                    "Writes what --send would play to FILE (a 48 kHz mono 16-bit WAV file) instead "
                                    "of playing it; the SEQUENCE follows FILE."),
        QCoreApplication::translate("CommandLine", "FILE")));
    // The range and default are only words for the help: Qt takes any text as N. Keep them in step
    // with the core's reader, here and in the options below.
    parser.addOption(QCommandLineOption(
        QStringLiteral("delay"),
        QCoreApplication::translate("CommandLine",
                                    "The step from one tone to the next for --send and --wav, in tens of "
                                    "milliseconds: 15 to 25 (default 18)."),
        QCoreApplication::translate("CommandLine", "N")));
    // Kept in a variable, as help and version are, because isSet and value read it back below for
    // a window start.
    const QCommandLineOption device(
        QStringLiteral("device"),
        QCoreApplication::translate("CommandLine", "Plays the tones on the output device NAME for this run (an id that "
                                                   "--list-devices prints) instead of the one chosen in Settings."),
        QCoreApplication::translate("CommandLine", "NAME"));
    parser.addOption(device);
    // Without a value name Qt takes this as a bare switch and leaves the next word alone;
    // --ptt-invert works the same way.
    parser.addOption(QCommandLineOption(
        QStringLiteral("list-devices"),
        QCoreApplication::translate("CommandLine",
                                    "Prints the output devices, one a line: the NAME for --device, a tab and "
                                    "its description.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("ptt"),
        QCoreApplication::translate(
            "CommandLine",
            "Keys the radio around every pass, for this run: rigctld:HOST:PORT (a running rigctld), "
            "hamlib:MODEL:PORT (a rig by its Hamlib model number), rts:PORT or dtr:PORT (a serial port's line), "
            "cm108:DEVICE[:GPIO] (a CM108 adapter), or none."),
        QCoreApplication::translate("CommandLine", "METHOD")));
    parser.addOption(
        QCommandLineOption(QStringLiteral("ptt-invert"),
                           QCoreApplication::translate("CommandLine", "The serial line keys the radio when low.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("lead-in"),
        QCoreApplication::translate("CommandLine",
                                    "Keys the radio MS milliseconds before the first tone: 0 to 2000 (default 300)."),
        QCoreApplication::translate("CommandLine", "MS")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("tail"),
        QCoreApplication::translate(
            "CommandLine",
            "Releases the radio MS milliseconds after the last tone was heard: 0 to 2000 (default 100)."),
        QCoreApplication::translate("CommandLine", "MS")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("ptt-timeout"),
        QCoreApplication::translate("CommandLine",
                                    "Never keys the radio longer than S seconds at a stretch: 1 to 600 (default 60)."),
        QCoreApplication::translate("CommandLine", "S")));
    // This only feeds the help, where the brackets show that NUMBER is optional. Qt enforces no
    // count, so the limit of one is checked below.
    parser.addPositionalArgument(
        QCoreApplication::translate("CommandLine", "NUMBER"),
        QCoreApplication::translate("CommandLine", "A telephone number or a tel: link, such as tel:555-0123."),
        QCoreApplication::translate("CommandLine", "[NUMBER]"));

    // As it stands, the result means a plain window start; the stages below change only what
    // departs from that.
    CommandLine result;
    // parse, unlike process, reports a failure instead of printing it and ending the program, so
    // the caller decides when to stop. It fails on an unknown option or one whose value is
    // missing.
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = 1;
        result.output = parser.errorText() + QStringLiteral("\n");
        return result;
    }
    if (parser.isSet(help)) {
        result.exitNow = true;
        // exitCode keeps its 0, which marks the text for stdout.
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitNow = true;
        result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    std::vector<std::string> given;
    // Starts at 1 to leave out the program's name. The core gets the words as typed, not Qt's
    // parsed values, so their order is kept.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        given.push_back(arguments[i].toStdString());
    // The keying options are the radio's; the rest is read as before.
    auto keying = radio::ReadPttOptions(given, radio::PttSettings{});
    // Returning on an error leaves PttOptions as the only alternative, so the std::get calls below
    // cannot throw.
    if (const auto* error = std::get_if<radio::PttError>(&keying)) {
        result.exitNow = true;
        result.exitCode = 1;
        result.output = QStringLiteral("kalvoro: ") + PttErrorText(*error) + QLatin1Char('\n');
        return result;
    }
    // Only rest is moved out; settings, in the same object, is still whole for the next line.
    const std::vector<std::string> args = std::move(std::get<radio::PttOptions>(keying).rest);
    // Stored before the branch, so a window start carries the keying as well as a --send.
    result.ptt = std::get<radio::PttOptions>(keying).settings;
    // A dial command, good or bad, ends inside this block; what follows concerns the window start
    // alone.
    if (dialer::IsDialCommand(args)) {
        auto read = dialer::ReadDialCommand(args);
        if (const auto* error = std::get_if<dialer::DialCommandError>(&read)) {
            result.exitNow = true;
            result.exitCode = 1;
            result.output = QStringLiteral("kalvoro: ") + DialCommandErrorText(*error) + QLatin1Char('\n');
        } else if (result.ptt && std::get<dialer::DialCommand>(read).mode != dialer::DialMode::Send) {
            result.exitNow = true;
            result.exitCode = 1;
            result.output =
                QStringLiteral("kalvoro: ") + PttErrorText({radio::PttProblem::PttAlone, {}}) + QLatin1Char('\n');
        } else {
            // exitNow stays false here: a filled dial is what tells the caller to run without a
            // window.
            result.dial = std::move(std::get<dialer::DialCommand>(read));
        }
        return result;
    }
    if (parser.isSet(device)) {
        result.device = parser.value(device).toStdString();
        // Qt refuses --device as the last word but accepts an empty value, as in --device= with
        // nothing behind it. Unchecked, that would leave device set to an empty name instead of
        // unset, which means the output from Settings.
        if (result.device->empty()) {
            result.exitNow = true;
            result.exitCode = 1;
            result.output = QStringLiteral("kalvoro: ") +
                            DialCommandErrorText({dialer::DialProblem::MissingValue, {"--device"}}) + QLatin1Char('\n');
            return result;
        }
    }
    const QStringList positional = parser.positionalArguments();
    // A number typed with a space and no quotes arrives as two words: 555 0123 gives size 2 and
    // ends with status 1. In quotes it is one word and passes this check.
    if (positional.size() > 1) {
        result.exitNow = true;
        result.exitCode = 1;
        result.output = QCoreApplication::translate("CommandLine", "Give one number at most.") + QLatin1Char('\n');
        return result;
    }
    if (positional.size() == 1) {
        // The string_view below owns no bytes, so text must hold the UTF-8 until the reader
        // returns.
        const QByteArray text = positional.front().toUtf8();
        const dialer::CommandLineNumber read =
            dialer::ReadCommandLineNumber(std::string_view(text.constData(), size_t(text.size())));
        // A refused number does not set exitNow: the window still starts, and numberError carries
        // the reason to it.
        result.number = read.number;
        if (!read.refused.empty())
            result.numberError = QString::fromStdString(
                presenters::Say(CoreTranslate, presenters::texts::kNotANumberToDial, {read.refused}));
    }
    return result;
}
