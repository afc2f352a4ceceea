// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One SoundService on SDL's disk driver, writing what it plays to a file: what
// the sound service tests and the disk benchmark listen to.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "RealtimeScope.h"
#include "SoundAnalysis.h"
#include "platform/SoundService.h"

namespace soundtest {

class DiskCapture {
public:
    // The file is kept in memory where the system has a folder for that: the
    // driver's thread writes it, and a disk busy with others' writes would hold
    // that thread, whose lost time the capture never gets back.
    explicit DiskCapture(const std::string& name) : file_(folder() / (name + "-" + std::to_string(getpid()) + ".raw"))
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        // Unset, the driver sleeps one buffer's duration per buffer: real-time pacing.
        unsetenv("SDL_DISKAUDIODELAY");
        // The driver's thread inherits real-time scheduling while the device
        // opens; and the moment it opened is taken when it does, not when a busy
        // machine gets round to this thread.
        RealtimeScope realtime;
        service_ = std::make_unique<platform::SoundService>();
        service_->waitForDevice(std::chrono::seconds(5));
        opened_ = std::chrono::steady_clock::now();
    }

    ~DiskCapture()
    {
        service_.reset();
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    DiskCapture(const DiskCapture&) = delete;
    DiskCapture& operator=(const DiskCapture&) = delete;

    platform::SoundService& service() { return *service_; }
    // Raw 16-bit samples at the device's rate, until the capture goes.
    const std::filesystem::path& file() const { return file_; }

    // Closes the device and returns everything it was handed.
    std::vector<int16_t> finish()
    {
        std::chrono::steady_clock::time_point closing;
        {
            RealtimeScope realtime;  // as for the moment it opened
            closing = std::chrono::steady_clock::now();
            service_.reset();
        }
        std::vector<int16_t> audio = readRaw16(file_.string());
        samplesPerSecond_ =
            static_cast<double>(audio.size()) / std::chrono::duration<double>(closing - opened_).count();
        return audio;
    }

    // The driver paces itself by sleeping one buffer's duration after each buffer,
    // so it falls behind the clock by its own overhead (a few per cent on a busy
    // machine): the file holds fewer samples than the time that passed. This is
    // the rate it really ran at, to turn sample counts back into elapsed time.
    double samplesPerSecond() const { return samplesPerSecond_; }

private:
    static std::filesystem::path folder()
    {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                                : std::filesystem::temp_directory_path();
    }

    std::filesystem::path file_;
    std::unique_ptr<platform::SoundService> service_;
    std::chrono::steady_clock::time_point opened_;
    double samplesPerSecond_ = 0;
};

}  // namespace soundtest
