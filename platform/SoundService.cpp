// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoundService.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "platform/PulseOutput.h"
#include "platform/SoundTexts.h"
#include "platform/StreamClock.h"
#include "platform/ToneFile.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A decoded sound in the device's layout as it was when play() read it:
// interleaved floats. An empty one stands for silence.
struct Sound {
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;
    Clock::time_point requestedAt;
};

// Sounds the audio callback has finished with, handed back to the calling
// thread to free, so the callback never touches the allocator.
// One producer (the callback), one consumer (the thread that calls play()).
class RetiredSounds {
public:
    bool push(Sound* sound)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == slots_.size())
            return false;
        slots_[head % slots_.size()] = sound;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    Sound* pop()
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return nullptr;
        Sound* sound = slots_[tail % slots_.size()];
        tail_.store(tail + 1, std::memory_order_release);
        return sound;
    }

private:
    std::array<Sound*, 64> slots_{};
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};

constexpr int kWantedRate = 48000;
constexpr double kFadeSeconds = 0.003;
// With exact starts the buffer only has to be small enough that the start latency
// (one buffer plus the margin) stays short; the server's own buffer, set below,
// is what keeps the stream from running dry. 6 ms: a quarter of that, so the
// server asks for exactly one of our buffers at a time and the callbacks come at
// its steady pace; and a whole number of milliseconds, which drivers that pace
// themselves by sleeping (disk, dummy) keep to.
constexpr int kExactBufferFrames = 288;
constexpr int kNextBufferFrames = 480;  // 10 ms at 48 kHz
// Room for a callback running early against the smoothed clock and for play()
// reading its file before the callback sees it. A server that calls back in
// bursts (PipeWire's pulse layer asks for several of our buffers at once) needs
// more: the margin then grows to the earliest callback seen plus kStartSlack,
// and never shrinks while the device is open, so tones keep their spacing.
constexpr auto kStartMargin = 4ms;
constexpr auto kStartSlack = 1ms;
constexpr auto kMaxStartMargin = 30ms;
// A sound whose time passed longer ago than this (the device was away) is dropped
// rather than started out of step with the rest.
constexpr auto kStaleAfter = 150ms;
// Sounds whose play() calls are closer than this (in seconds) keep their calls'
// spacing exactly; a dial pass is never slower than a tone in 2.5 s.
constexpr double kChainWithin = 3.0;
// How far (in seconds) a chained start may be from where the clock puts it.
constexpr double kChainMayBeEarlier = 0.030;
constexpr double kChainMayBeLater = 0.020;
// The second, as a duration; it also bounds how long a sound waits for its frame.
constexpr auto kChainMayTrail =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kChainMayBeLater));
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

// SDL's audio subsystem is one per process. A service whose worker was left
// behind on a hung server may still be inside it when the next one starts.
std::mutex& sdlAudioMutex()
{
    static std::mutex mutex;
    return mutex;
}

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

}  // namespace

struct SoundService::Impl {
    explicit Impl(Timing t)
        : timing(t), throughServer(t == Timing::Ahead && serverWanted()), serverOnly(platform::serverOnly())
    {}
    ~Impl()
    {
        delete pending.exchange(nullptr);
        dropCallbackSounds();
        freeRetired();
    }

    const Timing timing;
    // Read once, on the thread that makes the service: the environment is
    // never read on the worker while another thread might write it.
    const bool throughServer;
    const bool serverOnly;

    // The sound server's stream, when that is the output: made and dropped by
    // the worker, used by the calling thread.
    std::mutex serverMutex;
    std::shared_ptr<PulseOutput> server;  // guarded by serverMutex
    // A tone asked for while the server's stream was opening: played once it
    // is open, unless that is too late to keep it in step with the rest.
    struct WaitingTone {
        std::vector<float> samples;
        Clock::time_point calledAt;
    };
    std::optional<WaitingTone> waitingTone;  // guarded by serverMutex

    // --- Worker thread: every SDL call that may wait on the sound system. ---
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;                       // guarded by mutex
    bool checkRequested = true;                       // guarded by mutex; the first open is asked for at once
    bool workerDone = false;                          // guarded by mutex
    std::string failure;                              // guarded by mutex: SDL's reason for the last failure
    bool failureTold = false;                         // guarded by mutex
    bool warnedOnConsole = false;                     // guarded by mutex
    std::optional<Clock::time_point> attemptStarted;  // guarded by mutex; set while an open runs
    Clock::time_point lastAttemptStarted{};           // guarded by mutex
    std::uint64_t attemptsDone = 0;                   // guarded by mutex
    bool attempted = false;                           // worker only
    bool audioInitialised = false;                    // worker only
    SDL_AudioDeviceID device = 0;                     // worker only

    // Published by the worker for the other threads.
    std::atomic<bool> open{false};
    std::atomic<bool> sdlOpen{false};  // the output is an SDL device
    std::atomic<int> rate{kWantedRate};
    std::atomic<int> channels{1};
    std::atomic<int> bufferFrames{0};
    std::atomic<std::int64_t> startLatencyNs{0};

    // The only thing the calling thread and the callback share: the next sound,
    // swapped in with one atomic exchange on either side.
    std::atomic<Sound*> pending{nullptr};
    RetiredSounds retired;

    // Owned by the callback while the device is open, by the worker otherwise.
    int specChannels = 1;
    int specRate = kWantedRate;
    size_t specBytes = 0;
    int fadeFrames = 1;
    std::int64_t streamFrame = 0;
    StreamClock clock{kWantedRate};
    Clock::duration startLatency{};
    Clock::duration bufferDuration{};
    Sound* scheduled = nullptr;  // taken from pending, waiting for its frame
    Sound* current = nullptr;
    size_t currentPos = 0;  // in frames
    Sound* fading = nullptr;
    size_t fadingPos = 0;
    int fadeDone = 0;  // frames of the fade already played
    // The last sound started: where, and when its play() was called.
    struct StartedSound {
        std::int64_t frame;
        Clock::time_point requestedAt;
    };
    std::optional<StartedSound> started;
    bool priorityRaised = false;
    // A sound card or server plays its nominal rate to a fraction of a per mille,
    // closer than the smoothed clock can tell (a server's first seconds of
    // callbacks make it look up to 1 % off), so sounds can be placed by counting
    // frames. The drivers that pace themselves by sleeping (disk, dummy) fall 3 to
    // 40 % behind it, and only the clock keeps their sounds near their time.
    bool keepsNominalRate = true;

    std::atomic<std::uint64_t> onsetCount{0};
    std::atomic<std::uint64_t> lateCount{0};
    std::atomic<std::int64_t> lastOnsetNs{0};

    int wantedBufferFrames() const { return timing == Timing::Exact ? kExactBufferFrames : kNextBufferFrames; }

    // --- Audio callback ---

    // The audio thread runs real-time where the system lets it, as a sound
    // server's own threads do, so a compiler busy on every core cannot hold it
    // until the stream runs dry. SDL 2.26 asks only RealtimeKit for that, which
    // is often absent; elsewhere SDL's own raised nice level stays.
    static void raiseThreadPriority()
    {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR) + 3;
        sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
    }

    static void SDLCALL callback(void* user, Uint8* stream, int len) { static_cast<Impl*>(user)->render(stream, len); }

    void retire(Sound* sound)
    {
        if (sound != nullptr && !retired.push(sound))
            delete sound;  // never expected: the calling thread drains on every play()
    }

    void growStartLatency()
    {
        const auto early = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clock.earliest()));
        const auto margin =
            std::min<Clock::duration>(std::max<Clock::duration>(kStartMargin, early + kStartSlack), kMaxStartMargin);
        const auto wanted = bufferDuration + margin;
        if (wanted > startLatency + 250us) {
            startLatency = wanted;
            startLatencyNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(startLatency).count(),
                                 std::memory_order_release);
        }
    }

    // The frame (from the start of this buffer) where the scheduled sound starts,
    // or `frames` if it belongs to a later buffer.
    size_t startFrameOfScheduled(size_t frames, Clock::time_point now)
    {
        if (scheduled == nullptr)
            return frames;
        if (timing == Timing::NextBuffer)
            return 0;
        // A sound soon after another keeps exactly the spacing of their play()
        // calls, counted from where the other started: the smoothed clock (and
        // the start latency, which grows when a server calls back in bursts) may
        // move by a millisecond or two between them, and neither may show in a
        // dial pass. Rounded up, so no tone starts before its delay is over.
        // The clock may put it earlier by as much as the start latency has grown;
        // where it puts it much earlier than that, or later, the stream itself
        // stalled or runs off its rate, and the clock is the better guide.
        double due = clock.frameAt(scheduled->requestedAt + startLatency);
        if (started.has_value() && keepsNominalRate) {
            const double gap = std::chrono::duration<double>(scheduled->requestedAt - started->requestedAt).count();
            const double chained = static_cast<double>(started->frame) + std::ceil(gap * specRate);
            const double earlier = (due - chained) / specRate;
            if (gap >= 0 && gap < kChainWithin && earlier <= kChainMayBeEarlier && earlier >= -kChainMayBeLater)
                due = chained;
        }
        const double offset = std::floor(due - static_cast<double>(streamFrame) + 0.5);
        // A clock gone wrong (a driver that calls back in bursts, a stream that
        // stalled) could hold a sound until the next play() replaces it, and a
        // digit would be lost. So no sound waits longer than twice its start
        // latency (callbacks stray from the clock by up to the latency's margin)
        // plus what a chained start may trail the clock: it then starts at once,
        // counted as late. With a sound clock this never happens.
        if (offset > 0 && now - scheduled->requestedAt > 2 * startLatency + kChainMayTrail) {
            lateCount.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
        if (offset >= static_cast<double>(frames))
            return frames;
        if (offset >= 0)
            return static_cast<size_t>(offset);
        lateCount.fetch_add(1, std::memory_order_relaxed);
        if (-offset > std::chrono::duration<double>(kStaleAfter).count() * specRate) {
            retire(scheduled);
            scheduled = nullptr;
            return frames;
        }
        return 0;
    }

    void startScheduled(size_t frameInBuffer)
    {
        // A sound cut off in the middle of its own fade-out ends hard; it is
        // already quiet by then.
        retire(fading);
        fading = current;
        fadingPos = currentPos;
        fadeDone = 0;
        current = scheduled;
        scheduled = nullptr;
        currentPos = 0;
        started = StartedSound{streamFrame + static_cast<std::int64_t>(frameInBuffer), current->requestedAt};
        if (!current->samples.empty()) {
            const auto at = clock.timeOf(static_cast<double>(streamFrame + static_cast<std::int64_t>(frameInBuffer)));
            lastOnsetNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(at - current->requestedAt).count(),
                              std::memory_order_relaxed);
            onsetCount.fetch_add(1, std::memory_order_release);
        }
    }

    float sampleOf(const Sound* sound, size_t pos, size_t c) const
    {
        if (sound->rate != specRate || sound->channels != specChannels)
            return 0.0f;  // read for another layout: silence rather than noise
        const size_t at = pos * static_cast<size_t>(specChannels) + c;
        return at < sound->samples.size() ? sound->samples[at] : 0.0f;
    }

    void render(Uint8* stream, int len)
    {
        // Never more than the buffer we were given at open, whatever a driver says.
        const size_t bytes = std::min(static_cast<size_t>(std::max(len, 0)), specBytes);
        auto* out = reinterpret_cast<Sint16*>(stream);
        const size_t count = bytes / sizeof(Sint16);
        const size_t chans = static_cast<size_t>(specChannels);
        const size_t frames = count / chans;

        if (!priorityRaised) {
            priorityRaised = true;
            if (timing == Timing::Exact)
                raiseThreadPriority();
        }
        const auto now = Clock::now();
        clock.update(now, streamFrame);
        growStartLatency();
        if (Sound* next = pending.exchange(nullptr, std::memory_order_acquire)) {
            retire(scheduled);  // a later play() replaces one that has not started yet
            scheduled = next;
        }
        size_t startAt = startFrameOfScheduled(frames, now);

        for (size_t f = 0; f < frames; ++f) {
            if (f == startAt)
                startScheduled(f);
            float gain = 0.0f;
            if (fading != nullptr)
                gain = 0.5f * (1.0f + std::cos(static_cast<float>(std::numbers::pi) * fadeDone / fadeFrames));
            for (size_t c = 0; c < chans; ++c) {
                float v = 0.0f;
                if (current != nullptr)
                    v += sampleOf(current, currentPos, c);
                if (fading != nullptr)
                    v += gain * sampleOf(fading, fadingPos, c);
                const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
                out[f * chans + c] = static_cast<Sint16>(std::lrint(scaled));
            }
            if (current != nullptr)
                ++currentPos;
            if (fading != nullptr) {
                ++fadingPos;
                if (++fadeDone >= fadeFrames) {
                    retire(fading);
                    fading = nullptr;
                }
            }
        }
        // Whatever SDL asked for beyond whole frames stays silent.
        std::fill(reinterpret_cast<Uint8*>(out + frames * chans), stream + bytes, Uint8{0});
        streamFrame += static_cast<std::int64_t>(frames);
    }

    // --- Calling thread ---

    void freeRetired()
    {
        while (Sound* sound = retired.pop())
            delete sound;
    }

    // Reads and converts the file on the calling thread, so every play reads
    // the file as it is now. Anything that cannot be read becomes silence.
    Sound* load(const std::string& path) const
    {
        auto* sound = new Sound;
        sound->rate = rate.load(std::memory_order_acquire);
        sound->channels = channels.load(std::memory_order_acquire);
        sound->samples = ReadToneFile(path, sound->rate, sound->channels);
        return sound;
    }

    std::shared_ptr<PulseOutput> serverOutput()
    {
        std::lock_guard lock(serverMutex);
        return server;
    }

    void requestCheck()
    {
        std::lock_guard lock(mutex);
        checkRequested = true;
        wake.notify_all();
    }

    // --- Worker ---

    void dropCallbackSounds()
    {
        for (Sound** s : {&scheduled, &current, &fading}) {
            delete *s;
            *s = nullptr;
        }
    }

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
        if (!warnedOnConsole) {
            std::fprintf(stderr, "Kalvoro: no sound device (%s); running silently\n", failure.c_str());
            warnedOnConsole = true;
        }
    }

    void closeDevice()
    {
        if (std::shared_ptr<PulseOutput> gone = serverOutput()) {
            open.store(false, std::memory_order_release);
            std::lock_guard lock(serverMutex);
            server.reset();  // a play() still holding it finishes first
        }
        std::lock_guard sdl(sdlAudioMutex());
        closeSdl();
    }

    // Under sdlAudioMutex.
    void closeSdl()
    {
        if (device != 0) {
            open.store(false, std::memory_order_release);
            sdlOpen.store(false, std::memory_order_release);
            SDL_CloseAudioDevice(device);  // waits for the callback to finish
            device = 0;
            dropCallbackSounds();
        }
        if (audioInitialised) {
            // A fresh start of the audio subsystem next time, so a restarted
            // server is looked for again rather than the driver that failed.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audioInitialised = false;
        }
    }

    void tryOpen()
    {
        {
            std::lock_guard lock(mutex);
            attemptStarted = Clock::now();
            lastAttemptStarted = *attemptStarted;
        }
        attempted = true;
        if (throughServer) {
            PulseOutput::Failure why;
            std::unique_ptr<PulseOutput> output = PulseOutput::Open(kServerOpenTimeout, why);
            if (output) {
                rate.store(PulseOutput::kRate, std::memory_order_release);
                channels.store(1, std::memory_order_release);
                bufferFrames.store(output->bufferFrames(), std::memory_order_release);
                startLatencyNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(output->lead()).count(),
                                     std::memory_order_release);
                std::optional<WaitingTone> waiting;
                {
                    std::lock_guard lock(serverMutex);
                    server = std::move(output);
                    waiting.swap(waitingTone);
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
            if (!openSdl())
                fail(soundtexts::kNoServerRunning);
            return;
        }
        if (!openSdl())
            fail(sdlError);
    }

    std::string sdlError;  // worker only: why the last SDL open failed

    // Opens SDL's default device; false (with sdlError set) if there is none.
    bool openSdl()
    {
        std::lock_guard sdl(sdlAudioMutex());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sdlError = SDL_GetError();
            return false;
        }
        audioInitialised = true;

        SDL_AudioSpec want{};
        want.freq = kWantedRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = static_cast<Uint16>(wantedBufferFrames());
        want.callback = &Impl::callback;
        want.userdata = this;
        // Rate and channels are taken as the device has them and the sounds are
        // converted to match; the sample format stays 16-bit and the buffer keeps
        // our size (SDL converts and rebuffers): allowed to change it, SDL 2.26's
        // dummy driver calls back with more bytes than its buffer holds.
        SDL_AudioSpec have{};
        const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
        if (device == 0) {
            sdlError = SDL_GetError();
            closeSdl();
            return false;
        }
        // The callback is not running yet: the device opens paused.
        specChannels = have.channels;
        specRate = have.freq;
        specBytes = have.size;
        fadeFrames = std::max(1, static_cast<int>(std::lround(kFadeSeconds * have.freq)));
        streamFrame = 0;
        started.reset();
        const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        keepsNominalRate = driver != "disk" && driver != "dummy";
        priorityRaised = false;
        clock = StreamClock(have.freq);
        bufferDuration = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(have.samples) / have.freq));
        startLatency = bufferDuration + kStartMargin;
        dropCallbackSounds();
        rate.store(have.freq, std::memory_order_release);
        channels.store(have.channels, std::memory_order_release);
        bufferFrames.store(have.samples, std::memory_order_release);
        startLatencyNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(startLatency).count(),
                             std::memory_order_release);
        SDL_PauseAudioDevice(device, 0);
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
        failureTold = false;
        warnedOnConsole = false;
    }

    Clock::time_point lastAttemptAt()
    {
        std::lock_guard lock(mutex);
        return lastAttemptStarted;
    }

    // A device SDL reports as stopped has gone (server gone, device removed).
    void checkDevice()
    {
        const std::shared_ptr<PulseOutput> output = serverOutput();
        bool lost = false;
        if (output) {
            lost = output->lost();
        } else if (device != 0) {
            std::lock_guard sdl(sdlAudioMutex());
            lost = SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
        }
        if (lost) {
            closeDevice();
            std::lock_guard lock(mutex);
            failure = soundtexts::kOutputLost;
        }
        if (device == 0 && !serverOutput() && (!attempted || Clock::now() - lastAttemptAt() >= kRetryInterval))
            tryOpen();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        const auto asked = [&] { return stopRequested || checkRequested; };
        for (;;) {
            // An open device is looked at now and then, so a lost one is noticed
            // (and tried once more) before the next pass needs it.
            if (device != 0 || serverOutput())
                wake.wait_for(lock, kPollInterval, asked);
            else
                wake.wait(lock, asked);
            if (stopRequested)
                break;
            // At most one attempt a second; a request inside that second waits for it.
            if (attempted && device == 0 && !serverOutput()) {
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

SoundService::SoundService(Timing timing) : impl_(std::make_shared<Impl>(timing))
{
    // SDL would otherwise take over SIGINT/SIGTERM, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // How sound servers and their volume mixers list the stream.
    SDL_SetHint(SDL_HINT_APP_NAME, "Kalvoro");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kalvoro");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Touch tones");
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
    if (impl_->throughServer && !impl_->sdlOpen.load(std::memory_order_acquire)) {
        std::vector<float> tone = ReadToneFile(path, PulseOutput::kRate, 1);
        std::unique_lock lock(impl_->serverMutex);
        if (const std::shared_ptr<PulseOutput> server = impl_->server) {
            lock.unlock();
            server->play(tone, calledAt);
            return;
        }
        impl_->waitingTone = Impl::WaitingTone{std::move(tone), calledAt};
        lock.unlock();
        impl_->requestCheck();
        return;
    }
    impl_->freeRetired();
    Sound* sound = impl_->load(path);
    sound->requestedAt = calledAt;
    // A sound the callback has not picked up yet is simply replaced.
    delete impl_->pending.exchange(sound, std::memory_order_acq_rel);
    if (!impl_->open.load(std::memory_order_acquire))
        impl_->requestCheck();
}

std::string SoundService::beginPass()
{
    impl_->requestCheck();
    std::unique_lock lock(impl_->mutex);
    if (impl_->open.load(std::memory_order_acquire) || impl_->failureTold)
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
    impl_->failureTold = true;
    return soundtexts::kNoSoundOutput + reason;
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
    return hasDevice() ? impl_->bufferFrames.load() : 0;
}

std::chrono::nanoseconds SoundService::startLatency() const
{
    return std::chrono::nanoseconds(impl_->startLatencyNs.load(std::memory_order_acquire));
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

SoundService::OnsetStats SoundService::onsetStats() const
{
    OnsetStats stats;
    if (const std::shared_ptr<PulseOutput> server = impl_->serverOutput()) {
        const PulseOutput::Counts counts = server->counts();
        stats.count = counts.tones;
        stats.late = counts.late;
        stats.lastLatency = counts.lastLatency;
        return stats;
    }
    stats.count = impl_->onsetCount.load(std::memory_order_acquire);
    stats.late = impl_->lateCount.load(std::memory_order_relaxed);
    stats.lastLatency = std::chrono::nanoseconds(impl_->lastOnsetNs.load(std::memory_order_relaxed));
    return stats;
}

}  // namespace platform
