// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoundService.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/OutageNotice.h"
#include "platform/PulseDevices.h"
#include "platform/PulseOutput.h"
#include "platform/SdlOutput.h"
#include "platform/SoundTexts.h"
#include "platform/ToneFile.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A tone that waited for the server's stream longer than this is dropped rather
// than started out of step with the rest (the SDL output keeps the same limit
// for a sound whose time has passed).
constexpr auto kStaleAfter = 150ms;
// How long the start of a pass waits for a fresh attempt on an output that failed
// before, so that a server that is back is not reported missing.
constexpr auto kFreshAttemptWait = 100ms;
// Reopening the device is tried at most this often.
constexpr auto kRetryInterval = 1s;
// An open that takes longer than this counts as failed for telling the user.
constexpr auto kOpenTooSlow = 2s;
// How often an open device is checked for having gone.
constexpr auto kPollInterval = 250ms;
// How long the destructor waits for the device to close before leaving it behind.
constexpr auto kCloseWait = 500ms;
// While the tones go to the default instead of a missing chosen device, it is
// looked for this often, and only after this long without a tone, so a
// number is never split between two devices.
constexpr auto kChosenDeviceLookInterval = 1s;
constexpr auto kQuietBeforeReturn = 600ms;
// How long looking for the chosen device may take.
constexpr auto kDeviceListTimeout = 2s;

// How long opening the sound server's stream may take before the attempt counts
// as failed and is made again.
constexpr auto kServerOpenTimeout = 5s;

// Whether the output goes through the desktop's sound server: unless the user
// (or a test) names another SDL driver, which SDL then serves.
bool serverWanted()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || *driver == '\0')
        return true;
    const std::string name(driver);
    return name == "pulseaudio" || name == "pipewire";
}

// Whether only a sound server will do (SDL_AUDIODRIVER names one), so no SDL
// driver is tried when it is missing.
bool serverOnly()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && *driver != '\0';
}

std::int64_t nanosecondsOf(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

}  // namespace

struct SoundService::Impl {
    Impl(Timing t, ConsoleNotice notice, std::string device)
        : timing(t), throughServer(t == Timing::Ahead && serverWanted()), serverOnly(platform::serverOnly()),
          printNotice(notice == ConsoleNotice::Print), wantedDevice(std::move(device))
    {}

    const Timing timing;
    // Read once, on the thread that makes the service: the environment is
    // never read on the worker while another thread might write it.
    const bool throughServer;
    const bool serverOnly;
    const bool printNotice;  // the "running silently" line on stderr

    // The output, made and dropped by the worker, used by the calling thread.
    // The server's stream is shared with a play() that holds it; the SDL device
    // is only used under the mutex, so its close, which waits for the callback,
    // is always the worker's and never the calling thread's.
    std::mutex outputMutex;
    std::shared_ptr<PulseOutput> server;  // guarded by outputMutex
    std::unique_ptr<SdlOutput> sdl;       // guarded by outputMutex; the worker, its only writer, reads it without
    // A tone asked for while no output was open, as read for the output it was
    // asked of. For the server's stream: played once it is open, unless that is
    // too late to keep it in step with the rest. For an SDL device: handed to it
    // once open, and its callback decides the same.
    struct WaitingTone {
        std::vector<float> samples;
        int rate = 0;
        int channels = 0;
        Clock::time_point calledAt;
    };
    std::optional<WaitingTone> waitingForServer;  // guarded by outputMutex
    std::optional<WaitingTone> waitingForSdl;     // guarded by outputMutex

    // --- Worker thread: every call that may wait on the sound system. ---
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;                       // guarded by mutex
    bool checkRequested = true;                       // guarded by mutex; the first open is asked for at once
    bool workerDone = false;                          // guarded by mutex
    std::string failure;                              // guarded by mutex: the reason for the last failure
    OutageNotice outage;                              // guarded by mutex: told once an outage
    bool warnedOnConsole = false;                     // guarded by mutex
    std::optional<Clock::time_point> attemptStarted;  // guarded by mutex; set while an open runs
    Clock::time_point lastAttemptStarted{};           // guarded by mutex
    std::uint64_t attemptsDone = 0;                   // guarded by mutex
    bool attempted = false;                           // worker only
    std::string wantedDevice;                         // guarded by mutex: the chosen output, empty for the default
    bool deviceChanged = false;                       // guarded by mutex: reopen on wantedDevice
    std::optional<std::string> missingNotice;         // guarded by mutex: to be told once
    bool missingTold = false;                         // guarded by mutex: told for the device now missing
    // Worker only: the output is on the default because the chosen device is missing.
    bool onDefaultInstead = false;
    Clock::time_point lastLookedForChosen{};  // worker only
    std::atomic<bool> chosenMissing{false};
    std::atomic<std::int64_t> lastPlayNs{0};

    // Published by the worker for the other threads.
    std::atomic<bool> open{false};
    std::atomic<bool> sdlOpen{false};  // the output is an SDL device
    std::atomic<int> rate{SdlOutput::kWantedRate};
    std::atomic<int> channels{1};
    std::atomic<int> bufferFrames{0};
    std::atomic<std::int64_t> startLatencyNs{0};
    // Through SDL: when the latest sound will have been heard to its end.
    std::atomic<std::int64_t> sdlHeardNs{0};

    // --- Calling thread ---

    std::shared_ptr<PulseOutput> serverOutput()
    {
        std::lock_guard lock(outputMutex);
        return server;
    }

    void requestCheck()
    {
        std::lock_guard lock(mutex);
        checkRequested = true;
        wake.notify_all();
    }

    // --- Worker ---

    // Under `mutex`: the open attempt in flight is over, either way.
    void attemptEnded()
    {
        attemptStarted.reset();
        ++attemptsDone;
        wake.notify_all();
    }

    void fail(const std::string& reason)
    {
        std::lock_guard lock(mutex);
        failure = reason.empty() ? std::string(soundtexts::kUnknownReason) : reason;
        attemptEnded();
        if (printNotice && !warnedOnConsole) {
            std::fprintf(stderr, "Kalvoro: no sound device (%s); running silently\n", failure.c_str());
            warnedOnConsole = true;
        }
    }

    void closeDevice()
    {
        if (std::shared_ptr<PulseOutput> gone = serverOutput()) {
            open.store(false, std::memory_order_release);
            std::lock_guard lock(outputMutex);
            server.reset();  // a play() still holding it finishes first
        }
        if (sdl) {
            open.store(false, std::memory_order_release);
            sdlOpen.store(false, std::memory_order_release);
            std::unique_ptr<SdlOutput> gone;
            {
                std::lock_guard lock(outputMutex);
                gone.swap(sdl);
            }
            gone.reset();  // outside the lock: waits for the callback, and play() must not
        }
    }

    std::string chosenDevice()
    {
        std::lock_guard lock(mutex);
        return wantedDevice;
    }

    // The tones go to the default because `device` is missing: told once.
    void chosenDeviceMissing(const std::string& device)
    {
        onDefaultInstead = true;
        chosenMissing.store(true, std::memory_order_release);
        lastLookedForChosen = Clock::now();
        std::lock_guard lock(mutex);
        if (!missingTold) {
            missingNotice = device;
            missingTold = true;
        }
    }

    void onChosen()
    {
        onDefaultInstead = false;
        chosenMissing.store(false, std::memory_order_release);
        std::lock_guard lock(mutex);
        missingNotice.reset();
        missingTold = false;
    }

    void tryOpen()
    {
        {
            std::lock_guard lock(mutex);
            attemptStarted = Clock::now();
            lastAttemptStarted = *attemptStarted;
        }
        attempted = true;
        const std::string device = chosenDevice();
        if (throughServer) {
            PulseOutput::Failure why;
            std::unique_ptr<PulseOutput> output = PulseOutput::Open(kServerOpenTimeout, why, device);
            if (!output && why.deviceMissing) {
                why = {};
                output = PulseOutput::Open(kServerOpenTimeout, why);
                if (output)
                    chosenDeviceMissing(device);
            } else if (output) {
                onChosen();
            }
            if (output) {
                rate.store(PulseOutput::kRate, std::memory_order_release);
                channels.store(1, std::memory_order_release);
                bufferFrames.store(output->bufferFrames(), std::memory_order_release);
                startLatencyNs.store(nanosecondsOf(output->lead()), std::memory_order_release);
                std::optional<WaitingTone> waiting;
                {
                    std::lock_guard lock(outputMutex);
                    server = std::move(output);
                    waiting.swap(waitingForServer);
                }
                if (waiting && Clock::now() - waiting->calledAt <= kStaleAfter)
                    serverOutput()->play(waiting->samples, waiting->calledAt);
                opened();
                return;
            }
            // Without a server, SDL may still find a sound card (ALSA); if it
            // does not, the user is told which server is missing, not the card's
            // last error.
            if (!why.noServer || serverOnly) {
                fail(why.reason);
                return;
            }
            std::string sdlWhy;
            if (!openSdl(sdlWhy, device))
                fail(why.reason);
            return;
        }
        std::string why;
        if (!openSdl(why, device))
            fail(why);
    }

    // Opens SDL's device of that name, else (told once) its default; false
    // (with `why` set) if there is none.
    bool openSdl(std::string& why, const std::string& device)
    {
        std::unique_ptr<SdlOutput> output = SdlOutput::Open(timing, why, device);
        if (output && !device.empty()) {
            onChosen();
        } else if (!output && !device.empty()) {
            output = SdlOutput::Open(timing, why);
            if (output)
                chosenDeviceMissing(device);
        }
        if (!output)
            return false;
        rate.store(output->rate(), std::memory_order_release);
        channels.store(output->channels(), std::memory_order_release);
        bufferFrames.store(output->bufferFrames(), std::memory_order_release);
        startLatencyNs.store(nanosecondsOf(output->startLatency()), std::memory_order_release);
        {
            std::lock_guard lock(outputMutex);
            sdl = std::move(output);
            if (waitingForSdl) {
                WaitingTone& w = *waitingForSdl;
                sdl->play(std::move(w.samples), w.rate, w.channels, w.calledAt);
                waitingForSdl.reset();
            }
        }
        sdlOpen.store(true, std::memory_order_release);
        opened();
        return true;
    }

    void opened()
    {
        open.store(true, std::memory_order_release);
        std::lock_guard lock(mutex);
        attemptEnded();
        failure.clear();
        // Sound has worked: the next outage is told again.
        outage.soundWorks();
        warnedOnConsole = false;
    }

    Clock::time_point lastAttemptAt()
    {
        std::lock_guard lock(mutex);
        return lastAttemptStarted;
    }

    bool deviceOpen() { return sdl || serverOutput(); }

    // Whether the chosen device is listed now.
    bool chosenDeviceListed(const std::string& device)
    {
        const std::optional<std::vector<OutputDevice>> devices =
            sdl ? ListSdl() : ListPulseSinks(std::chrono::duration_cast<std::chrono::milliseconds>(kDeviceListTimeout));
        if (!devices)
            return false;
        for (const OutputDevice& d : *devices)
            if (d.id == device)
                return true;
        return false;
    }

    static std::optional<std::vector<OutputDevice>> ListSdl()
    {
        const std::optional<std::vector<std::string>> names = SdlOutput::ListDevices();
        if (!names)
            return std::nullopt;
        std::vector<OutputDevice> devices;
        for (const std::string& name : *names)
            devices.push_back({name, name});
        return devices;
    }

    // Another device chosen, or the missing one back while no tone plays:
    // true when the output is to be opened afresh.
    bool choiceToFollow()
    {
        bool changed = false;
        std::string device;
        {
            std::lock_guard lock(mutex);
            changed = deviceChanged;
            deviceChanged = false;
            device = wantedDevice;
            if (changed) {
                missingNotice.reset();
                missingTold = false;
            }
        }
        if (changed) {
            onDefaultInstead = false;
            chosenMissing.store(false, std::memory_order_release);
            return true;
        }
        if (device.empty() || !deviceOpen())
            return false;
        // A server that moved the stream off a sink that went (PipeWire does,
        // whatever the stream asked) has it play elsewhere: opened afresh,
        // the default is taken and the user told.
        if (!onDefaultInstead) {
            const std::shared_ptr<PulseOutput> output = serverOutput();
            if (!output)
                return false;
            const std::string sink = output->sinkName();
            return !sink.empty() && sink != device;
        }
        const auto now = Clock::now();
        const auto quietFor = now.time_since_epoch() - Clock::duration(lastPlayNs.load(std::memory_order_acquire));
        if (now - lastLookedForChosen < kChosenDeviceLookInterval || quietFor < kQuietBeforeReturn)
            return false;
        lastLookedForChosen = now;
        return chosenDeviceListed(device);
    }

    // An output that reports itself gone (server gone, device removed) is closed.
    void checkDevice()
    {
        if (choiceToFollow()) {
            closeDevice();
            tryOpen();
            return;
        }
        const std::shared_ptr<PulseOutput> output = serverOutput();
        bool lost = false;
        if (output)
            lost = output->lost();
        else if (sdl)
            lost = sdl->lost();
        if (lost) {
            closeDevice();
            std::lock_guard lock(mutex);
            failure = soundtexts::kOutputLost;
        }
        if (!deviceOpen() && (!attempted || Clock::now() - lastAttemptAt() >= kRetryInterval))
            tryOpen();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        const auto asked = [&] { return stopRequested || checkRequested; };
        for (;;) {
            // An open device is looked at now and then, so a lost one is noticed
            // (and tried once more) before the next pass needs it.
            if (deviceOpen())
                wake.wait_for(lock, kPollInterval, asked);
            else
                wake.wait(lock, asked);
            if (stopRequested)
                break;
            // At most one attempt a second; a request inside that second waits for it.
            if (attempted && !deviceOpen()) {
                const auto due = lastAttemptStarted + kRetryInterval;
                if (wake.wait_until(lock, due, [&] { return stopRequested; }))
                    break;
            }
            checkRequested = false;
            lock.unlock();
            checkDevice();
            lock.lock();
        }
        lock.unlock();
        closeDevice();
        lock.lock();
        workerDone = true;
        wake.notify_all();
    }
};

SoundService::SoundService(Timing timing, ConsoleNotice notice, std::string device)
    : impl_(std::make_shared<Impl>(timing, notice, std::move(device)))
{
    // The worker shares ownership, so a destructor that stops waiting for a hung
    // server leaves it everything it still touches.
    std::thread([impl = impl_] { impl->run(); }).detach();
}

SoundService::~SoundService()
{
    std::unique_lock lock(impl_->mutex);
    impl_->stopRequested = true;
    impl_->wake.notify_all();
    // A hung server can keep the close waiting for ever; the program must end anyway.
    impl_->wake.wait_for(lock, kCloseWait, [&] { return impl_->workerDone; });
}

void SoundService::play(const std::string& path)
{
    const auto calledAt = Clock::now();
    impl_->lastPlayNs.store(calledAt.time_since_epoch().count(), std::memory_order_release);
    if (impl_->throughServer && !impl_->sdlOpen.load(std::memory_order_acquire)) {
        std::vector<float> tone = ReadToneFile(path, PulseOutput::kRate, 1);
        std::unique_lock lock(impl_->outputMutex);
        if (const std::shared_ptr<PulseOutput> server = impl_->server) {
            lock.unlock();
            server->play(tone, calledAt);
            return;
        }
        impl_->waitingForServer = Impl::WaitingTone{std::move(tone), PulseOutput::kRate, 1, calledAt};
        lock.unlock();
        impl_->requestCheck();
        return;
    }
    // Read and converted on the calling thread, so every play reads the file as
    // it is now, in the device's layout; anything that cannot be read becomes silence.
    const int rate = impl_->rate.load(std::memory_order_acquire);
    const int channels = impl_->channels.load(std::memory_order_acquire);
    std::vector<float> samples = ReadToneFile(path, rate, channels);
    {
        std::lock_guard lock(impl_->outputMutex);
        if (impl_->sdl) {
            // It starts its start latency after the call, and leaves the
            // device a buffer after it has gone into the stream.
            const double seconds =
                double(samples.size() / std::size_t(std::max(channels, 1)) + std::size_t(impl_->bufferFrames.load())) /
                std::max(rate, 1);
            const auto heard = calledAt + impl_->sdl->startLatency() +
                               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            impl_->sdlHeardNs.store(heard.time_since_epoch().count());
            impl_->sdl->play(std::move(samples), rate, channels, calledAt);
        } else
            impl_->waitingForSdl = Impl::WaitingTone{std::move(samples), rate, channels, calledAt};
    }
    if (!impl_->open.load(std::memory_order_acquire))
        impl_->requestCheck();
}

std::string SoundService::beginPass()
{
    impl_->requestCheck();
    std::unique_lock lock(impl_->mutex);
    if (impl_->open.load(std::memory_order_acquire) || impl_->outage.told())
        return {};
    // A failure from an earlier attempt (the server was away and may be back) is
    // put to the test first: the attempt asked for above is due at once, and a
    // server that is there answers it within milliseconds. One that does not
    // answer so soon is given no longer; the pass does not wait for it.
    const auto now = Clock::now();
    if (!impl_->failure.empty() && now - impl_->lastAttemptStarted >= kRetryInterval) {
        const std::uint64_t done = impl_->attemptsDone;
        impl_->wake.wait_until(lock, now + kFreshAttemptWait, [&] { return impl_->attemptsDone > done; });
        if (impl_->open.load(std::memory_order_acquire))
            return {};
    }
    std::string reason = impl_->failure;
    if (impl_->attemptStarted && Clock::now() - *impl_->attemptStarted > kOpenTooSlow)
        reason = soundtexts::kServerDoesNotAnswer;
    if (reason.empty())
        return {};  // still opening: nothing known yet
    return impl_->outage.tell(reason);
}

void SoundService::setOutputDevice(const std::string& device)
{
    std::lock_guard lock(impl_->mutex);
    if (device == impl_->wantedDevice)
        return;
    impl_->wantedDevice = device;
    impl_->deviceChanged = true;
    impl_->checkRequested = true;
    impl_->wake.notify_all();
}

std::optional<std::string> SoundService::takeDeviceNotice()
{
    std::lock_guard lock(impl_->mutex);
    std::optional<std::string> notice;
    notice.swap(impl_->missingNotice);
    return notice;
}

bool SoundService::onChosenDevice() const
{
    return !impl_->chosenMissing.load(std::memory_order_acquire);
}

std::optional<std::vector<OutputDevice>> SoundService::ListDevices(std::chrono::milliseconds timeout)
{
    if (serverWanted()) {
        bool noServer = false;
        if (std::optional<std::vector<OutputDevice>> sinks = ListPulseSinks(timeout, &noServer))
            return sinks;
        // A server that is there but does not answer serves SDL's devices too
        // (ALSA's default goes through it): they would hang alike.
        if (serverOnly() || !noServer)
            return std::nullopt;
    }
    return Impl::ListSdl();
}

bool SoundService::hasDevice() const
{
    return impl_->open.load(std::memory_order_acquire);
}

bool SoundService::waitForDevice(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    // Every attempt's end, open or failed, is announced on `wake`.
    impl_->wake.wait_for(lock, timeout, [&] {
        return impl_->open.load(std::memory_order_acquire) ||
               (!impl_->checkRequested && !impl_->attemptStarted && !impl_->failure.empty());
    });
    return impl_->open.load(std::memory_order_acquire);
}

int SoundService::deviceRate() const
{
    return hasDevice() ? impl_->rate.load() : 0;
}

int SoundService::deviceBufferFrames() const
{
    // A server's grows and shrinks with the cycle it reads in.
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput())
        return server->bufferFrames();
    return hasDevice() ? impl_->bufferFrames.load() : 0;
}

std::chrono::nanoseconds SoundService::startLatency() const
{
    {
        // An SDL device's grows while it plays.
        std::lock_guard lock(impl_->outputMutex);
        if (impl_->sdl)
            return impl_->sdl->startLatency();
    }
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput())
        return server->lead();
    return std::chrono::nanoseconds(impl_->startLatencyNs.load(std::memory_order_acquire));
}

std::optional<std::chrono::steady_clock::time_point> SoundService::lastToneHeardBy() const
{
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput()) {
        const auto at = server->lastToneHeardBy();
        return at.time_since_epoch().count() == 0 ? std::nullopt : std::optional(at);
    }
    const std::int64_t ns = impl_->sdlHeardNs.load();
    if (ns == 0 || !impl_->sdlOpen.load(std::memory_order_acquire))
        return std::nullopt;
    return Clock::time_point(Clock::duration(ns));
}

bool SoundService::lastToneHeard() const
{
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput())
        return server->lastToneHeard();
    const std::optional<Clock::time_point> by = lastToneHeardBy();
    return !by || Clock::now() >= *by;
}

bool SoundService::viaSoundServer() const
{
    return impl_->serverOutput() != nullptr;
}

bool SoundService::idle() const
{
    const std::shared_ptr<PulseOutput> server = impl_->serverOutput();
    return server && server->idle();
}

std::uint64_t SoundService::serverRequests() const
{
    const std::shared_ptr<PulseOutput> server = impl_->serverOutput();
    return server ? server->counts().requests : 0;
}

void SoundService::holdNextServerWrite(std::chrono::milliseconds hold)
{
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput())
        server->holdNextWrite(hold);
}

void SoundService::sendNextServerToneWithTheOneAfter()
{
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput())
        server->sendNextWithTheOneAfter();
}

SoundService::OnsetStats SoundService::onsetStats() const
{
    OnsetStats stats;
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput()) {
        const PulseOutput::Counts counts = server->counts();
        stats.count = counts.tones;
        stats.late = counts.late;
        stats.rewritten = counts.rewritten;
        stats.serverMisses = counts.misses;
        stats.serverCycle = counts.cycle;
        stats.serverCatchUps = counts.catchUps;
        stats.lastLatency = counts.lastLatency;
        return stats;
    }
    std::lock_guard lock(impl_->outputMutex);
    if (impl_->sdl) {
        const SdlOutput::Counts counts = impl_->sdl->counts();
        stats.count = counts.tones;
        stats.late = counts.late;
        stats.lastLatency = counts.lastLatency;
    }
    return stats;
}

}  // namespace platform
