// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SdlOutput.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>

#include "platform/StreamClock.h"
#include "platform/ToneTimeline.h"

namespace platform {

namespace {

using Clock = SdlOutput::Clock;
using Timing = SoundService::Timing;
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

// With exact starts the buffer only has to be small enough that the start latency
// (one buffer plus the margin) stays short; the server's own buffer is what
// keeps the stream from running dry. 6 ms: a quarter of that, so the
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

// SDL's audio subsystem is one per process. A service whose worker was left
// behind on a hung server may still be inside it when the next one starts.
std::mutex& sdlAudioMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::int64_t nanosecondsOf(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

}  // namespace

struct SdlOutput::State {
    explicit State(Timing t) : timing(t) {}
    // The callback has stopped by now: what it held is freed here.
    ~State()
    {
        delete pending.exchange(nullptr);
        for (Sound* s : {scheduled, current, fading})
            delete s;
        freeRetired();
    }

    const Timing timing;
    SDL_AudioDeviceID device = 0;   // under sdlAudioMutex
    bool audioInitialised = false;  // under sdlAudioMutex

    // The device as opened; set before the callback starts, read-only after.
    int specChannels = 1;
    int specRate = kWantedRate;
    size_t specBytes = 0;
    int specFrames = 0;
    int fadeFrames = 1;
    Clock::duration bufferDuration{};
    // A sound card or server plays its nominal rate to a fraction of a per mille,
    // closer than the smoothed clock can tell (a server's first seconds of
    // callbacks make it look up to 1 % off), so sounds can be placed by counting
    // frames. The drivers that pace themselves by sleeping (disk, dummy) fall 3 to
    // 40 % behind it, and only the clock keeps their sounds near their time.
    bool keepsNominalRate = true;

    // The only thing the calling thread and the callback share: the next sound,
    // swapped in with one atomic exchange on either side.
    std::atomic<Sound*> pending{nullptr};
    RetiredSounds retired;

    // Published by the callback for the other threads.
    std::atomic<std::int64_t> startLatencyNs{0};
    std::atomic<std::uint64_t> onsetCount{0};
    std::atomic<std::uint64_t> lateCount{0};
    std::atomic<std::int64_t> lastOnsetNs{0};

    // The callback's own.
    std::int64_t streamFrame = 0;
    StreamClock clock{kWantedRate};
    Clock::duration startLatency{};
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

    static void SDLCALL callback(void* user, Uint8* stream, int len) { static_cast<State*>(user)->render(stream, len); }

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
            startLatencyNs.store(nanosecondsOf(startLatency), std::memory_order_release);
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
            lastOnsetNs.store(nanosecondsOf(at - current->requestedAt), std::memory_order_relaxed);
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
};

SdlOutput::SdlOutput(Timing timing) : state_(std::make_unique<State>(timing))
{}

std::unique_ptr<SdlOutput> SdlOutput::Open(Timing timing, std::string& why, const std::string& device)
{
    // Made before the lock is taken, so that a failed open's destructor, which
    // takes it too, runs once it is let go.
    std::unique_ptr<SdlOutput> output(new SdlOutput(timing));
    State& s = *output->state_;
    std::lock_guard sdl(sdlAudioMutex());
    // SDL would otherwise take over SIGINT/SIGTERM, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // How sound servers and their volume mixers list the stream.
    SDL_SetHint(SDL_HINT_APP_NAME, "Kalvoro");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kalvoro");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Touch tones");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    s.audioInitialised = true;

    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(s.wantedBufferFrames());
    want.callback = &State::callback;
    want.userdata = &s;
    // Rate and channels are taken as the device has them and the sounds are
    // converted to match; the sample format stays 16-bit and the buffer keeps
    // our size (SDL converts and rebuffers): allowed to change it, SDL 2.26's
    // dummy driver calls back with more bytes than its buffer holds.
    SDL_AudioSpec have{};
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    s.device = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, allowed);
    if (s.device == 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // The callback is not running yet: the device opens paused.
    s.specChannels = have.channels;
    s.specRate = have.freq;
    s.specBytes = have.size;
    s.specFrames = have.samples;
    s.fadeFrames =
        std::max(1, static_cast<int>(std::lround(std::chrono::duration<double>(kToneFade).count() * have.freq)));
    const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    s.keepsNominalRate = driver != "disk" && driver != "dummy";
    s.clock = StreamClock(have.freq);
    s.bufferDuration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(have.samples) / have.freq));
    s.startLatency = s.bufferDuration + kStartMargin;
    s.startLatencyNs.store(nanosecondsOf(s.startLatency), std::memory_order_release);
    SDL_PauseAudioDevice(s.device, 0);
    return output;
}

std::optional<std::vector<std::string>> SdlOutput::ListDevices()
{
    std::lock_guard sdl(sdlAudioMutex());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return std::nullopt;
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            names.emplace_back(name);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

SdlOutput::~SdlOutput()
{
    std::lock_guard sdl(sdlAudioMutex());
    if (state_->device != 0)
        SDL_CloseAudioDevice(state_->device);  // waits for the callback to finish
    if (state_->audioInitialised) {
        // A fresh start of the audio subsystem next time, so a restarted
        // server is looked for again rather than the driver that failed.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlOutput::play(std::vector<float> samples, int rate, int channels, Clock::time_point calledAt)
{
    State& s = *state_;
    s.freeRetired();
    auto* sound = new Sound{std::move(samples), rate, channels, calledAt};
    // A sound the callback has not picked up yet is simply replaced.
    delete s.pending.exchange(sound, std::memory_order_acq_rel);
}

bool SdlOutput::lost() const
{
    std::lock_guard sdl(sdlAudioMutex());
    return SDL_GetAudioDeviceStatus(state_->device) == SDL_AUDIO_STOPPED;
}

int SdlOutput::rate() const
{
    return state_->specRate;
}

int SdlOutput::channels() const
{
    return state_->specChannels;
}

int SdlOutput::bufferFrames() const
{
    return state_->specFrames;
}

Clock::duration SdlOutput::startLatency() const
{
    return std::chrono::nanoseconds(state_->startLatencyNs.load(std::memory_order_acquire));
}

SdlOutput::Counts SdlOutput::counts() const
{
    Counts c;
    c.tones = state_->onsetCount.load(std::memory_order_acquire);
    c.late = state_->lateCount.load(std::memory_order_relaxed);
    c.lastLatency = std::chrono::nanoseconds(state_->lastOnsetNs.load(std::memory_order_relaxed));
    return c;
}

}  // namespace platform
