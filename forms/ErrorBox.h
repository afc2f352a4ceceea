// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's error box: the one place where a failure that escapes a
// handler is shown. Handlers are entered through Guarded, the core's guard,
// so no exception ever crosses Qt's own frames.
#include <functional>
#include <utility>

#include <QString>

#include "presenters/ErrorGuard.h"

// Shows "message." in a box titled with the application title, stop icon, OK.
void ShowErrorBox(const QString& message);

// Tests replace the modal box with a recorder; pass {} to restore the box.
void SetErrorBoxHandler(std::function<void(const QString& message)> handler);

// The core's guard with this face's error box.
const presenters::ErrorGuard& ErrorBoxGuard();

// Runs f; a failure it throws is shown in the error box and the program goes on.
template <class F>
void Guarded(F&& f)
{
    ErrorBoxGuard()(std::forward<F>(f));
}
