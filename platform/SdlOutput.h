// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones through an SDL2 audio device: where no sound server runs (ALSA), or
// where SDL_AUDIODRIVER names another SDL driver (disk, dummy). SDL's audio
// callback renders the stream a buffer at a time and starts each sound on the
// sample its play() time plus startLatency() points at, by a smoothed stream
// clock; a sound soon after another keeps exactly the spacing of their calls,
// and the sound before is faded out over a few milliseconds. The callback
// shares with the calling thread only the sounds handed over atomically, so it
// never waits and never allocates.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SoundService.h"

namespace platform {

class SdlOutput {
public:
    using Clock = std::chrono::steady_clock;
    // Asked of the device, which may give another.
    static constexpr int kWantedRate = 48000;

    // Opens SDL's default device and starts its callback; null if there is
    // none, with `why` holding SDL's reason. May wait on the sound system:
    // call it off the window thread.
    // `device` names one of SDL's output devices; empty for its default.
    static std::unique_ptr<SdlOutput> Open(SoundService::Timing timing, std::string& why,
                                           const std::string& device = {});
    // The names of SDL's output devices (ALSA's, where SDL serves); nullopt
    // when its audio cannot start.
    static std::optional<std::vector<std::string>> ListDevices();
    // Waits for the callback to finish and shuts SDL's audio down, so the next
    // Open looks for a sound server afresh. May wait on the sound system too.
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Hands a sound (interleaved floats read for `rate` and `channels`; another
    // layout than the device's plays as silence) to the callback, replacing one
    // it has not started yet. Never waits. Call from one thread at a time.
    void play(std::vector<float> samples, int rate, int channels, Clock::time_point calledAt);

    // SDL reports the device stopped: the server has gone or the device was removed.
    bool lost() const;

    // The device as opened.
    int rate() const;
    int channels() const;
    int bufferFrames() const;
    // From play() to the sound's first sample entering the stream; grows (never
    // shrinks) when the device calls back in bursts.
    Clock::duration startLatency() const;

    struct Counts {
        std::uint64_t tones = 0;         // sounds started
        std::uint64_t late = 0;          // started later than their time, or dropped as too late
        Clock::duration lastLatency{0};  // the last sound: from its play() to its first sample entering the stream
    };
    Counts counts() const;

private:
    struct State;
    explicit SdlOutput(SoundService::Timing timing);
    std::unique_ptr<State> state_;
};

}  // namespace platform
