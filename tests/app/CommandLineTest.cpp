// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/CommandLine.h"

namespace {

// Checks ParseCommandLine() against tables of argument lists, with the program's name put in front
// of each. The first test covers help, version and the one number the window may start with, the
// second the options that work without a window, and the last a device picked for the window's
// run. A row that ends at once is judged by its exit code and output, one that carries on by its
// number, error text or dial request.
struct CommandLineRow {
    QStringList arguments;  // after the program's name
    bool exitNow;
    int exitCode;
    QString outputHas;  // part of what is printed, when the program ends at once
    // Empty both when no number was given and when the one given cannot be dialed; numberError
    // tells the two apart.
    std::optional<std::string> number;
    QString numberError;
};

TEST(CommandLine, HelpVersionAndOneNumber)
{
    // The version is static to QCoreApplication and needs no instance, but it has to be set before
    // the --version rows are parsed.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8"));
    const QString bad = QStringLiteral("Not a number to dial: ");
    // Numbers are expected as the display shows them: "TEL:+1-555-0123;phone-context=x" loses its
    // scheme, plus, dashes and parameter, and "*31#abcd" becomes *31+ABCD. A number that cannot be
    // dialed does not end the program. Its echo writes a line break as \x0A and the accented
    // letter as its two UTF-8 bytes, and cuts 3000 characters to 48 and "...".
    const CommandLineRow rows[] = {
        {{}, false, 0, {}, std::nullopt, {}},
        {{"--help"}, true, 0, "[NUMBER]", std::nullopt, {}},
        {{"-h"}, true, 0, "tel:555-0123", std::nullopt, {}},
        {{"--version"}, true, 0, "Kalvoro 9.8\n", std::nullopt, {}},
        {{"-v"}, true, 0, "Kalvoro 9.8\n", std::nullopt, {}},
        // Help wins over a number given with it.
        {{"5550123", "--help"}, true, 0, "Usage:", std::nullopt, {}},
        {{"--no-such-option"}, true, 1, "no-such-option", std::nullopt, {}},
        {{"--help-all"}, true, 1, "help-all", std::nullopt, {}},
        {{"123", "456"}, true, 1, "one number", std::nullopt, {}},
        {{"tel:555-0123"}, false, 0, {}, "5550123", {}},
        {{"TEL:+1-555-0123;phone-context=x"}, false, 0, {}, "15550123", {}},
        {{"(555) 01-23"}, false, 0, {}, "5550123", {}},
        {{"*31#abcd"}, false, 0, {}, "*31+ABCD", {}},
        {{"--", "*31#"}, false, 0, {}, "*31+", {}},
        {{"tel:1-800-FLOWERS"}, false, 0, {}, std::nullopt, bad + "tel:1-800-FLOWERS"},
        // An empty argument (some launchers pass one) starts with an empty display, no box.
        {{""}, false, 0, {}, std::nullopt, {}},
        {{" "}, false, 0, {}, std::nullopt, {}},
        {{"-"}, false, 0, {}, std::nullopt, bad + "-"},
        // Echoed printable and short.
        {{QStringLiteral("tel:12\n\u00e9")}, false, 0, {}, std::nullopt, bad + "tel:12\\x0A\\xC3\\xA9"},
        {{QString(3000, QLatin1Char('x'))}, false, 0, {}, std::nullopt, bad + QString(48, QLatin1Char('x')) + "..."},
    };
    for (const CommandLineRow& row : rows) {
        // Cut to 60 characters so that the 3000-character row does not flood a failure's report.
        SCOPED_TRACE(("arguments: " + row.arguments.join(QLatin1Char(' ')).left(60)).toStdString());
        const CommandLine result = ParseCommandLine(QStringList{QStringLiteral("kalvoro")} + row.arguments);
        EXPECT_EQ(result.exitNow, row.exitNow);
        EXPECT_EQ(result.exitCode, row.exitCode);
        // Only a part of the output is looked for, without regard to case, so the rest of the
        // wording may change. A start that carries on must print nothing.
        if (row.exitNow)
            EXPECT_TRUE(result.output.contains(row.outputHas, Qt::CaseInsensitive)) << result.output.toStdString();
        else
            EXPECT_TRUE(result.output.isEmpty());
        EXPECT_EQ(result.number, row.number);
        EXPECT_EQ(result.numberError, row.numberError);
    }
}

// One run without a window, or a misuse of its options. Unlike in the first table, the output is
// compared whole, so a change to a message's wording has to be made here too.
struct DialRow {
    QStringList arguments;
    int exitCode;    // when the program ends at once; -1 when it dials
    QString output;  // what it prints then, whole
    // Compared only when the exit code is -1; the rows that end at once hold None, as they must
    // give no dial request.
    dialer::DialMode mode;
};

// --send and --wav are the core's to read; the help lists them, a number given
// with them is not one for the window, and a misuse ends at once with its line.
TEST(CommandLine, SendAndWavDialWithoutAWindow)
{
    // The position in a message counts from 1, so the "/" in "5/5" is character 2. A delay of 9 is
    // refused for its range, while 20 is in range and refused only where neither --send nor --wav
    // goes with it.
    const DialRow rows[] = {
        {{"--send", "555"}, -1, {}, dialer::DialMode::Send},
        {{"--delay", "20", "--wav", "out.wav", "555"}, -1, {}, dialer::DialMode::Wav},
        {{"--send", "5/5"}, 1, "kalvoro: Cannot dial \"/\", character 2 of the sequence\n", dialer::DialMode::None},
        {{"--delay", "9", "--send", "5"},
         1,
         "kalvoro: The delay is a whole number from 15 to 25 (tens of milliseconds), not 9\n",
         dialer::DialMode::None},
        {{"--delay", "20", "555"}, 1, "kalvoro: --delay goes with --send or --wav\n", dialer::DialMode::None},
        {{"--list-devices"}, -1, {}, dialer::DialMode::ListDevices},
        {{"--device", "usb", "--send", "555"}, -1, {}, dialer::DialMode::Send},
        {{"--list-devices", "--send", "5"},
         1,
         "kalvoro: --list-devices goes alone, without --send, --wav or --delay\n",
         dialer::DialMode::None},
    };
    for (const DialRow& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine result = ParseCommandLine(QStringList{QStringLiteral("kalvoro")} + row.arguments);
        // Holds for both kinds of row: the 555 after --send is the sequence to dial and must not
        // reach the window as its number.
        EXPECT_FALSE(result.number.has_value());
        if (row.exitCode >= 0) {
            EXPECT_TRUE(result.exitNow);
            EXPECT_EQ(result.exitCode, row.exitCode);
            EXPECT_EQ(result.output, row.output);
            EXPECT_FALSE(result.dial.has_value());
        } else {
            EXPECT_FALSE(result.exitNow);
            // ASSERT rather than EXPECT, because the next line reads through the optional.
            ASSERT_TRUE(result.dial.has_value());
            EXPECT_EQ(result.dial->mode, row.mode);
        }
    }
    // Kept whole, so that the last check can show that --help given with --send prints the very
    // same text.
    const QString help = ParseCommandLine({QStringLiteral("kalvoro"), QStringLiteral("--help")}).output;
    for (const char* option : {"--send <SEQUENCE>", "--wav <FILE>", "--delay <N>", "--device <NAME>", "--list-devices"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    // Help wins over dialing.
    EXPECT_EQ(ParseCommandLine(
                  {QStringLiteral("kalvoro"), QStringLiteral("--send"), QStringLiteral("1"), QStringLiteral("--help")})
                  .output,
              help);
}

// --device picks the window's output for one run; it needs a name.
TEST(CommandLine, TheWindowsRunTakesADevice)
{
    CommandLine result = ParseCommandLine(
        {QStringLiteral("kalvoro"), QStringLiteral("--device"), QStringLiteral("usb_sink"), QStringLiteral("555")});
    EXPECT_FALSE(result.exitNow);
    EXPECT_EQ(result.device, std::optional<std::string>("usb_sink"));
    EXPECT_EQ(result.number, std::optional<std::string>("555"));
    // The "=" form with nothing after it gives an empty value, which must count as a missing one
    // and not as a device without a name.
    result = ParseCommandLine({QStringLiteral("kalvoro"), QStringLiteral("--device=")});
    EXPECT_TRUE(result.exitNow);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, QStringLiteral("kalvoro: --device needs a value\n"));
    // Without the option the device is nullopt, not an empty string.
    EXPECT_FALSE(ParseCommandLine({QStringLiteral("kalvoro"), QStringLiteral("555")}).device.has_value());
}

}  // namespace
