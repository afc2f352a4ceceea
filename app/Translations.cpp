// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "platform/ProgramDir.h"

Translations::Translations(const QLocale& locale, const QString& folder)
{
    // For a de_AT locale the load falls back from qtbase_de_AT to qtbase_de.
    qtFound_ = qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    programFound_ = program_.load(locale, QStringLiteral("kalvoro"), QStringLiteral("_"), folder);
}

void Translations::install()
{
    if (qtFound_)
        QCoreApplication::installTranslator(&qt_);
    // Installed last because Qt searches the newest translator first: where both translate a text,
    // the program's own wins.
    if (programFound_)
        QCoreApplication::installTranslator(&program_);
}

QString ProgramTranslationsFolder()
{
    // Joined without a separator, so ProgramDir() must end with a slash.
    return QString::fromStdString(platform::ProgramDir()) + QStringLiteral("translations");
}
