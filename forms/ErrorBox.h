// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's error box: the one place where a failure that escapes a
// handler is shown. Handlers are entered through Guarded, so no exception ever
// crosses Qt's own frames.
#include <exception>
#include <functional>

#include <QCoreApplication>
#include <QString>

#include "forms/MessageText.h"
#include "platform/UserMessage.h"

// Shows "message." in a box titled with the application title, stop icon, OK.
void ShowErrorBox(const QString& message);

// Tests replace the modal box with a recorder; pass {} to restore the box.
void SetErrorBoxHandler(std::function<void(const QString& message)> handler);

// Runs f; a failure it throws is shown in the error box and the program goes on.
template <class F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (const platform::UserError& e) {
        ShowErrorBox(MessageText(e.message()));
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(QCoreApplication::translate("Messages", "Unknown failure"));
    }
}
