// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: --help, --version, and one optional NUMBER (a
// telephone number or a tel: link) that the window starts with, not yet dialed;
// or dialing without a window (--send, --wav, --delay), read by the core.
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "dialer/DialCommand.h"
#include "radio/PttSettings.h"

struct CommandLine {
    // Set when the program is to print `output` and end with `exitCode`
    // (help, version, a misused command line) without opening a window.
    bool exitNow = false;
    int exitCode = 0;
    QString output;  // for stdout when exitCode is 0, else for stderr

    // The number as display text, when one was given and it can be dialed.
    std::optional<std::string> number;
    // When one was given that cannot: the error box's text.
    QString numberError;

    // Set when the program is to dial without a window (or list the devices) and end.
    std::optional<dialer::DialCommand> dial;
    // --device NAME for the window's run: the output instead of the one in Settings.
    std::optional<std::string> device;

    // The radio's keying for this run (--ptt and its companions), when given.
    std::optional<radio::PttSettings> ptt;
};

// Why a keying option cannot be taken, in the user's language.
QString PttErrorText(const radio::PttError& error);

// Why a dial command cannot be run, in the user's language.
QString DialCommandErrorText(const dialer::DialCommandError& error);

// arguments as QCoreApplication::arguments() gives them, the program's name first.
// Needs the application object (for the program's name and version).
CommandLine ParseCommandLine(const QStringList& arguments);
