// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether PipeWire itself runs for this user, apart from its PulseAudio service
// (pipewire-pulse): with only that service stopped, the sound problem names the
// service, not a missing PipeWire.

namespace platform {

// True when something accepts connections on PipeWire's socket: the one that
// PIPEWIRE_REMOTE names (default "pipewire-0") in PIPEWIRE_RUNTIME_DIR, else in
// XDG_RUNTIME_DIR.
bool PipeWireDaemonAnswers();

}  // namespace platform
