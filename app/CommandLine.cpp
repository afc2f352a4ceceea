// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "dialer/CommandLineNumber.h"

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "A touch-tone (DTMF) dialer. Starts with NUMBER in its display, ready to dial "
                       "with RE/DIAL or Enter. When Kalvoro is already running, the number goes to "
                       "its window instead."));
    // Our own help option: the standard one also offers Qt's options, which this
    // command line does not take (it is read before the window system starts).
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QCoreApplication::translate("CommandLine", "NUMBER"),
        QCoreApplication::translate("CommandLine", "A telephone number or a tel: link, such as tel:555-0123."),
        QCoreApplication::translate("CommandLine", "[NUMBER]"));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = 1;
        result.output = parser.errorText() + QStringLiteral("\n");
        return result;
    }
    if (parser.isSet(help)) {
        result.exitNow = true;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitNow = true;
        result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        result.exitNow = true;
        result.exitCode = 1;
        result.output = QCoreApplication::translate("CommandLine", "Give one number at most.") + QLatin1Char('\n');
        return result;
    }
    if (positional.size() == 1) {
        const QByteArray text = positional.front().toUtf8();
        const dialer::CommandLineNumber read =
            dialer::ReadCommandLineNumber(std::string_view(text.constData(), size_t(text.size())));
        result.number = read.number;
        if (!read.refused.empty())
            result.numberError = QCoreApplication::translate("CommandLine", "Not a number to dial: %1")
                                     .arg(QString::fromStdString(read.refused));
    }
    return result;
}
