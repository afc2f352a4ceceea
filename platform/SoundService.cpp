#include "platform/SoundService.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// A decoded sound in the device's layout: interleaved floats at the device's
// rate and channel count. An empty one stands for silence.
struct Sound {
    std::vector<float> samples;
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
constexpr int kWantedBufferFrames = 480;  // 10 ms at 48 kHz
constexpr double kFadeSeconds = 0.003;

}  // namespace

struct SoundService::Impl {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    bool audioInitialised = false;
    int fadeFrames = 1;

    // The only thing the calling thread and the callback share: the next sound,
    // swapped in with one atomic exchange on either side.
    std::atomic<Sound*> pending{nullptr};
    RetiredSounds retired;

    // Owned by the callback alone while the device is open.
    Sound* current = nullptr;
    size_t currentPos = 0;  // in frames
    Sound* fading = nullptr;
    size_t fadingPos = 0;
    int fadeDone = 0;  // frames of the fade already played

    std::atomic<std::uint64_t> onsetCount{0};
    std::atomic<std::int64_t> lastOnsetNs{0};

    static void SDLCALL callback(void* user, Uint8* stream, int len)
    {
        static_cast<Impl*>(user)->render(reinterpret_cast<Sint16*>(stream), static_cast<size_t>(len) / sizeof(Sint16));
    }

    void retire(Sound* sound)
    {
        if (sound != nullptr && !retired.push(sound))
            delete sound;  // never expected: the calling thread drains on every play()
    }

    void render(Sint16* out, size_t count)
    {
        const size_t channels = spec.channels;
        const size_t frames = count / channels;

        if (Sound* next = pending.exchange(nullptr, std::memory_order_acquire)) {
            // A sound cut off in the middle of its own fade-out ends hard; it is
            // already quiet by then.
            retire(fading);
            fading = current;
            fadingPos = currentPos;
            fadeDone = 0;
            current = next;
            currentPos = 0;
            if (!next->samples.empty()) {
                const auto waited = Clock::now() - next->requestedAt;
                lastOnsetNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count(),
                                  std::memory_order_relaxed);
                onsetCount.fetch_add(1, std::memory_order_release);
            }
        }

        for (size_t f = 0; f < frames; ++f) {
            float gain = 0.0f;
            if (fading != nullptr) {
                gain = 0.5f * (1.0f + std::cos(static_cast<float>(std::numbers::pi) * fadeDone / fadeFrames));
            }
            for (size_t c = 0; c < channels; ++c) {
                float v = 0.0f;
                if (current != nullptr && (currentPos + 1) * channels <= current->samples.size())
                    v += current->samples[currentPos * channels + c];
                if (fading != nullptr && (fadingPos + 1) * channels <= fading->samples.size())
                    v += gain * fading->samples[fadingPos * channels + c];
                const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
                out[f * channels + c] = static_cast<Sint16>(std::lrint(scaled));
            }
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
        std::fill(out + frames * channels, out + count, Sint16{0});
    }

    void freeRetired()
    {
        while (Sound* sound = retired.pop())
            delete sound;
    }

    // Reads and converts the file on the calling thread, so every play reads
    // the file as it is now. Anything SDL cannot read becomes silence.
    Sound* load(const std::string& path) const
    {
        auto* sound = new Sound;
        SDL_AudioSpec wav{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path.c_str(), &wav, &data, &length) == nullptr)
            return sound;
        SDL_AudioStream* stream =
            SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS, spec.channels, spec.freq);
        if (stream != nullptr) {
            if (SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
                const int bytes = SDL_AudioStreamAvailable(stream);
                sound->samples.resize(static_cast<size_t>(bytes) / sizeof(float));
                const int got = SDL_AudioStreamGet(stream, sound->samples.data(), bytes);
                sound->samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
            }
            SDL_FreeAudioStream(stream);
        }
        SDL_FreeWAV(data);
        return sound;
    }
};

SoundService::SoundService() : impl_(std::make_unique<Impl>())
{
    // SDL would otherwise take over SIGINT/SIGTERM, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Kalvoro: no sound device (%s); running silently\n", SDL_GetError());
        return;
    }
    impl_->audioInitialised = true;

    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kWantedBufferFrames;
    want.callback = &Impl::callback;
    want.userdata = impl_.get();
    // Rate and channels are taken as the device has them and the sounds are
    // converted to match; the sample format stays 16-bit and the buffer keeps
    // our size (SDL converts and rebuffers). Allowed to change the size, SDL
    // 2.26's dummy driver calls back with more bytes than its buffer holds.
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &impl_->spec, allowed);
    if (impl_->device == 0) {
        std::fprintf(stderr, "Kalvoro: no sound device (%s); running silently\n", SDL_GetError());
        return;
    }
    impl_->fadeFrames = std::max(1, static_cast<int>(std::lround(kFadeSeconds * impl_->spec.freq)));
    SDL_PauseAudioDevice(impl_->device, 0);
}

SoundService::~SoundService()
{
    if (impl_->device != 0)
        SDL_CloseAudioDevice(impl_->device);  // waits for the callback to finish
    delete impl_->pending.exchange(nullptr);
    delete impl_->current;
    delete impl_->fading;
    impl_->freeRetired();
    if (impl_->audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundService::play(const std::string& path)
{
    if (impl_->device == 0)
        return;
    const auto calledAt = Clock::now();
    impl_->freeRetired();
    Sound* sound = impl_->load(path);
    sound->requestedAt = calledAt;
    // A sound the callback has not picked up yet is simply replaced.
    delete impl_->pending.exchange(sound, std::memory_order_acq_rel);
}

bool SoundService::hasDevice() const
{
    return impl_->device != 0;
}

int SoundService::deviceRate() const
{
    return impl_->device != 0 ? impl_->spec.freq : 0;
}

int SoundService::deviceBufferFrames() const
{
    return impl_->device != 0 ? impl_->spec.samples : 0;
}

SoundService::OnsetStats SoundService::onsetStats() const
{
    OnsetStats stats;
    stats.count = impl_->onsetCount.load(std::memory_order_acquire);
    stats.lastLatency = std::chrono::nanoseconds(impl_->lastOnsetNs.load(std::memory_order_relaxed));
    return stats;
}

}  // namespace platform
