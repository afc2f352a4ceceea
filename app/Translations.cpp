// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/ProgramDir.h"

bool InstallTranslations(QCoreApplication& app, const QLocale& locale, const QString& folder)
{
    // Owned by the application, so they live as long as the texts they translate.
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    auto* own = new QTranslator(&app);
    if (!own->load(locale, QStringLiteral("kalvoro"), QStringLiteral("_"), folder)) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}

QString ProgramTranslationsFolder()
{
    return QString::fromStdString(platform::ProgramDir()) + QStringLiteral("translations");
}
