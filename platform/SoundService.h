#pragma once
// Plays one sound file at a time without waiting, on one SDL2 audio device.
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
    void play(const std::string& path);

    bool hasDevice() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
