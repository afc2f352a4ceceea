// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/MessageText.h"

#include <QCoreApplication>

#include "presenters/Texts.h"

std::string QtTranslate(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source).toStdString();
}

QString MessageText(const platform::UserMessage& message)
{
    // Wording calls back into QtTranslate for its texts; the result is taken as UTF-8, which is
    // what toStdString produces there.
    return QString::fromStdString(presenters::Wording(message, QtTranslate));
}

QString SoundProblemText(const std::string& problem)
{
    return QString::fromStdString(presenters::SoundProblemWording(problem, QtTranslate));
}

QString DeviceMissingText(const std::string& device, bool toDefault)
{
    const QString name = QString::fromStdString(device);
    // The name is filled in after the lookup: the catalogue is searched by the source text with
    // its %1, and a translation may put the name elsewhere in the sentence.
    if (toDefault)
        return QCoreApplication::translate(
                   "Messages", "The output device %1 is not connected; the tones go to the system default until it "
                               "is back")
            .arg(name);
    return QCoreApplication::translate("Messages", "No sound output: the output device %1 is not connected").arg(name);
}
