// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program in the user's language: Qt's own translation of its standard
// texts (buttons, the command line's help) and the program's own, chosen by
// the locale. English, the source language, needs neither.
#include <QLocale>
#include <QString>
#include <QTranslator>

// Both translations for a locale, read once; the program's own is looked for
// as kalvoro_<language>.qm in folder. They outlive the application objects
// they are installed in (the start-up's command-line one, then the window one).
class Translations {
public:
    Translations(const QLocale& locale, const QString& folder);
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Installs what was found in the application object that exists now.
    void install();
    // Whether the program's own translation was found.
    bool programFound() const { return programFound_; }

private:
    QTranslator qt_;
    QTranslator program_;
    bool qtFound_ = false;
    bool programFound_ = false;
};

// The folder the program's translations are installed in, beside the program.
QString ProgramTranslationsFolder();
