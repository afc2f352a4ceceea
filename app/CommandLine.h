// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: --help, --version, and one optional NUMBER (a
// telephone number or a tel: link) that the window starts with, not yet dialed.
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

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
};

// arguments as QCoreApplication::arguments() gives them, the program's name first.
// Needs the application object (for the program's name and version).
CommandLine ParseCommandLine(const QStringList& arguments);
