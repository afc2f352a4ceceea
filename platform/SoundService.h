#pragma once
// Plays one sound file at a time without waiting, on one SDL2 audio device.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SoundService {
public:
    // Opens the device. Without one the program runs silently after one warning.
    SoundService();
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // Starts the file and returns at once. A sound still playing is faded out
    // over a few milliseconds; a missing or unreadable file means silence.
    // The file is read afresh on every call. Call from one thread (the window's).
    void play(const std::string& path);

    bool hasDevice() const;

    // The device as opened (0 without a device): for tests and measurements.
    int deviceRate() const;
    int deviceBufferFrames() const;

    // For measurements: how many sounds the device has started, and for the last
    // of them the time from its play() to the audio callback writing its first sample.
    struct OnsetStats {
        std::uint64_t count = 0;
        std::chrono::nanoseconds lastLatency{0};
    };
    OnsetStats onsetStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
