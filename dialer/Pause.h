// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
namespace dialer {
// Returns when steps x 10 ms have passed on a monotonic clock. Handles no
// messages; sleeps most of the wait instead of spinning the processor.
void Pause(int steps);
}  // namespace dialer
