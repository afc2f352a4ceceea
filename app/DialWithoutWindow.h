// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's dialing without a window on Linux: --send through the
// sound service, --wav into a file. The core decided what to dial and when
// (dialer::DialCommand); this plays or writes it, keys the radio around a
// --send, and words what went wrong.
#include <optional>

#include "dialer/DialCommand.h"
#include "radio/PttSettings.h"

// The exit status: 0 when the last tone has been heard (or the file is
// written), else 1 after one line on stderr that says why. With `ptt`, --send
// keys the radio around the pass: a radio that cannot be keyed sends nothing.
int RunDialCommand(const dialer::DialCommand& command, const std::optional<radio::PttSettings>& ptt = {});
