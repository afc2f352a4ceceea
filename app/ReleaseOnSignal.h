// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as they always did, but only
// after the radio has been released: they are taken by a thread of their
// own, which runs the release it was given and then lets the signal end the
// program. Call before any other thread starts, so all of them leave these
// signals to it.
#include <functional>

void TakeEndingSignals();
// What to do before the program ends by a signal; {} for nothing.
void SetReleaseOnSignal(std::function<void()> release);
