// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays one sound file at a time without waiting. The output is opened, reopened
// and closed off the calling thread: the desktop's sound server (PulseAudio or
// PipeWire) through libpulse, or an SDL2 audio device where there is none (ALSA)
// or where SDL_AUDIODRIVER names another SDL driver (disk, dummy).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OutputDevice.h"

namespace platform {

class SoundService {
public:
    enum class Timing {
        // Through a sound server, each sound is written whole into the server's
        // queue a fixed time ahead (PulseOutput), so no stall of this program
        // splits it. Through SDL (no server, or another SDL driver asked for)
        // each sound starts on its exact sample as with Exact, but on a 10 ms
        // buffer and without asking for real-time priority.
        Ahead,
        // Through SDL: each sound starts on the sample its play() time plus startLatency() points
        // at, so what is heard keeps the spacing of the calls whatever the buffer.
        Exact,
        // Through SDL: each sound starts with the next buffer after play(), on a
        // 10 ms buffer: the behaviour before exact starts, kept for the benchmarks.
        NextBuffer,
    };

    // Whether a missing output is also told on stderr by the service itself
    // ("running silently"): not where the caller tells the reason its own way.
    enum class ConsoleNotice { Print, Quiet };

    // Starts opening the device and returns at once. Without one the program runs
    // silently after one line on stderr. `device` is the output chosen (a
    // sink's name, an SDL device's name), empty for the system's default.
    explicit SoundService(Timing timing = Timing::Ahead, ConsoleNotice notice = ConsoleNotice::Print,
                          std::string device = {});
    // Returns within about half a second even if the sound server hangs.
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // Starts the file and returns at once, without waiting for the device. A sound
    // still playing is faded out over a few milliseconds; a missing or unreadable
    // file means silence. The file is read afresh on every call. Call from one
    // thread (the window's).
    void play(const std::string& path);

    // Call when a dial pass begins. Without a working output this asks for the
    // device to be opened again (at most once a second) and returns what to tell
    // the user, e.g. "No sound output: no PulseAudio or PipeWire sound server is
    // running" (the texts are in SoundTexts.h) - once, until sound has
    // worked again. Empty otherwise. Waits for nothing but, when the output had
    // failed before, up to a tenth of a second for the fresh attempt.
    std::string beginPass();

    // Another output chosen (empty: the system's default): the output is
    // reopened on it by the worker, the window never waits for it. A chosen
    // device that is not there: the tones go to the default, takeDeviceNotice
    // says so once, and the device is taken again once it is back (looked
    // for about every second while no tone plays).
    void setOutputDevice(const std::string& device);
    // The chosen device's id once when the tones went to the default instead
    // because it is missing; nullopt otherwise. Told again only after the
    // device was back, or another one chosen.
    std::optional<std::string> takeDeviceNotice();
    // True while the tones go to the chosen device (or the default, if that is what was chosen).
    bool onChosenDevice() const;

    // The output devices the service would choose from, as it would open
    // them: the sound server's sinks, or SDL's devices where no server
    // serves; nullopt when none can be listed. May wait up to `timeout` on
    // the sound system: call it off the window thread.
    static std::optional<std::vector<OutputDevice>> ListDevices(std::chrono::milliseconds timeout);

    bool hasDevice() const;
    // For tests and tools: waits until the device is open, or the open attempt in
    // flight has failed, or the time is up. True if the device is open.
    bool waitForDevice(std::chrono::milliseconds timeout) const;

    // The device as opened (0 without a device): for tests and measurements.
    int deviceRate() const;
    int deviceBufferFrames() const;
    // From play() to the sound's first sample entering the stream (Exact timing),
    // or to the sound's start as placed in the server's queue (Ahead).
    std::chrono::nanoseconds startLatency() const;
    // When the latest tone played will have been heard to its end, as the
    // output placed it (a radio keyed for it is released after this). None
    // before a tone reached an output.
    std::optional<std::chrono::steady_clock::time_point> lastToneHeardBy() const;
    // Whether the output has shown that the latest tone was heard to its end
    // (a server that asked for more past it); where it cannot tell (SDL),
    // whether lastToneHeardBy has passed. Callable from any thread.
    bool lastToneHeard() const;
    // True while the output goes through a sound server with libpulse.
    bool viaSoundServer() const;
    // Through a sound server: true while the stream is corked after a silence,
    // and how often the server has woken us for data; for tests and measurements.
    bool idle() const;
    std::uint64_t serverRequests() const;
    // Through a sound server, for tests: the next tone is held this long just
    // before it goes to the server, as a hold of this program there would.
    void holdNextServerWrite(std::chrono::milliseconds hold);
    // Through a sound server, for tests: the next tone goes to the server only
    // with the one after it, as when this program is held after writing it.
    void sendNextServerToneWithTheOneAfter();

    // For measurements: how many sounds the device has started, how many of them
    // started later than their time, and for the last one the time from its
    // play() to its first sample entering the stream.
    struct OnsetStats {
        std::uint64_t count = 0;
        std::uint64_t late = 0;
        std::uint64_t rewritten = 0;               // reached the server too late, written again (servers only)
        std::uint64_t serverMisses = 0;            // signs the server missed its cycle (servers only)
        std::chrono::milliseconds serverCycle{0};  // the cycle the server reads in now (servers only)
        std::uint64_t serverCatchUps = 0;          // queue dropped in a silence to catch up (servers only)
        std::chrono::nanoseconds lastLatency{0};
    };
    OnsetStats onsetStats() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
