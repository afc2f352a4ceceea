// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program in the user's language: Qt's own translation of its standard
// texts (buttons, the command line's help) and the program's own, chosen by
// the locale. English, the source language, needs neither.
#include <QLocale>
#include <QString>

class QCoreApplication;

// Installs both translations for locale on app; the program's own is looked
// for as kalvoro_<language>.qm in folder. Returns whether the program's own
// translation was found.
bool InstallTranslations(QCoreApplication& app, const QLocale& locale, const QString& folder);

// The folder the program's translations are installed in, beside the program.
QString ProgramTranslationsFolder();
