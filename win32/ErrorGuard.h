// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every handler of the Windows windows is entered through the core's error
// guard, as the Qt windows' are: a failure is worded by the core in the
// user's language and shown in the error box over `owner`; the window goes on.
#include <windows.h>

#include <string>
#include <utility>

#include "presenters/ErrorGuard.h"
#include "win32/ModalLoop.h"
#include "win32/Tr.h"

namespace win32 {

template <class F>
void Guarded(HWND owner, F&& f)
{
    const presenters::ErrorGuard guard(Tr, [owner](const std::string& text) { ShowErrorBox(owner, text.c_str()); });
    guard(std::forward<F>(f));
}

}  // namespace win32
