// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "forms/MessageText.h"

namespace {
std::function<void(const QString&)>& handler()
{
    // Built on the first call, so a handler can be set however early, whatever the order of static
    // initialisation.
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

void SetErrorBoxHandler(std::function<void(const QString& message)> h)
{
    handler() = std::move(h);
}

void ShowErrorBox(const QString& message)
{
    QString text = message;
    // Text that already ends in a full stop gets no second one; the handler receives the completed
    // text too.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    if (handler()) {
        handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

const presenters::ErrorGuard& ErrorBoxGuard()
{
    // Built once, so the returned reference stays valid between calls.
    static const presenters::ErrorGuard guard(
        QtTranslate, [](const std::string& text) { ShowErrorBox(QString::fromStdString(text)); });
    return guard;
}
