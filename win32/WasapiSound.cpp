// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WasapiSound.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/TonePlacement.h"
#include "win32/Text.h"

namespace win32 {

namespace {

// How far ahead of the play position tones are written: the delay from a
// call to its sound, and the longest hold of our thread that silence rides out.
constexpr std::chrono::milliseconds kLead{40};
// Between tones silence keeps the stream only this far ahead, so the next tone
// of a pass, due a lead ahead, finds its start not yet written over.
constexpr std::chrono::milliseconds kTopUp{25};
// The stream's buffer: room for the lead and a whole tone with its spacing.
constexpr REFERENCE_TIME kBufferDuration = 5'000'000;  // 500 ms in 100 ns units
// Silence after which the stream is stopped.
constexpr std::chrono::seconds kIdleStop{4};
// How often the worker tops the stream up with silence.
constexpr std::chrono::milliseconds kTick{5};
// How far off the clock's account of a tone's start may be, after the stream
// ran dry: what is queued is told to within the device's period.
constexpr std::chrono::milliseconds kDeviceSlack{10};
// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, spelled out: the import library lacks it.
constexpr GUID kFloatSubtype = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() { reset(); }
    void reset()
    {
        if (p)
            p->Release();
        p = nullptr;
    }
    T** out()
    {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
};

std::string HresultText(const char* what, HRESULT hr)
{
    char buffer[96];
    wsprintfA(buffer, "%s failed (0x%08lX)", what, static_cast<unsigned long>(hr));
    return buffer;
}

// The open stream and what it takes: float or 16-bit samples, any channel count and rate.
class Stream {
public:
    // Empty on success, else the reason.
    std::string open()
    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      reinterpret_cast<void**>(enumerator.out()));
        if (FAILED(hr))
            return HresultText("the device list", hr);
        ComPtr<IMMDevice> device;
        hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
        if (FAILED(hr))
            return hr == E_NOTFOUND ? std::string("no sound device") : HresultText("the default device", hr);
        hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client_.out()));
        if (FAILED(hr))
            return HresultText("the device", hr);
        WAVEFORMATEX* mix = nullptr;
        hr = client_->GetMixFormat(&mix);
        if (FAILED(hr))
            return HresultText("the device's format", hr);
        channels_ = mix->nChannels;
        rate_ = int(mix->nSamplesPerSec);
        isFloat_ = mix->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
        if (mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
            const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix);
            isFloat_ = IsEqualGUID(ext->SubFormat, kFloatSubtype);
        }
        const bool usable = isFloat_ ? mix->wBitsPerSample == 32 : mix->wBitsPerSample == 16;
        if (!usable) {
            CoTaskMemFree(mix);
            return "the device's sample format is not supported";
        }
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, kBufferDuration, 0, mix, nullptr);
        CoTaskMemFree(mix);
        if (FAILED(hr))
            return HresultText("opening the stream", hr);
        UINT32 frames = 0;
        hr = client_->GetBufferSize(&frames);
        if (FAILED(hr))
            return HresultText("the stream's buffer", hr);
        bufferFrames_ = frames;
        hr = client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(render_.out()));
        if (FAILED(hr))
            return HresultText("the stream's writer", hr);
        return {};
    }

    int rate() const { return rate_; }
    UINT32 bufferFrames() const { return bufferFrames_; }

    // Frames queued and not yet played; the buffer's size when the device is lost.
    UINT32 padding()
    {
        UINT32 queued = 0;
        if (FAILED(client_->GetCurrentPadding(&queued)))
            return bufferFrames_;
        return queued;
    }

    // Appends mono samples (cut to the free room); returns the frames written.
    UINT32 write(const float* mono, UINT32 frames)
    {
        frames = std::min(frames, bufferFrames_ - padding());
        if (frames == 0)
            return 0;
        BYTE* data = nullptr;
        if (FAILED(render_->GetBuffer(frames, &data)))
            return 0;
        for (UINT32 f = 0; f < frames; ++f) {
            const float v = mono ? mono[f] : 0.0f;
            for (int c = 0; c < channels_; ++c) {
                if (isFloat_)
                    reinterpret_cast<float*>(data)[f * channels_ + c] = v;
                else
                    reinterpret_cast<short*>(data)[f * channels_ + c] =
                        short(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            }
        }
        render_->ReleaseBuffer(frames, 0);
        return frames;
    }

    bool start() { return SUCCEEDED(client_->Start()); }
    void stop()
    {
        client_->Stop();
        client_->Reset();
    }

private:
    ComPtr<IAudioClient> client_;
    ComPtr<IAudioRenderClient> render_;
    int channels_ = 0;
    int rate_ = 0;
    bool isFloat_ = false;
    UINT32 bufferFrames_ = 0;
};

// The tone at the stream's rate, by linear interpolation where the rates differ.
std::vector<float> Resampled(const WavTone& tone, int rate)
{
    if (tone.rate == rate || tone.samples.empty())
        return tone.samples;
    const double step = double(tone.rate) / rate;
    const auto frames = std::size_t(double(tone.samples.size()) / step);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double at = double(i) * step;
        const auto k = std::size_t(at);
        const double frac = at - double(k);
        const float a = tone.samples[k];
        const float b = k + 1 < tone.samples.size() ? tone.samples[k + 1] : 0.0f;
        out[i] = float(a + (b - a) * frac);
    }
    return out;
}

}  // namespace

WasapiSound::WasapiSound() : worker_([this] { run(); })
{}

WasapiSound::~WasapiSound()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::shared_ptr<const WavTone> WasapiSound::load(const std::string& path)
{
    // Read afresh each time, so a file replaced while the program runs is heard.
    auto tone = std::make_shared<WavTone>();
    if (!ReadWavTone(Widen(path), *tone))
        return nullptr;
    return tone;
}

void WasapiSound::play(const std::string& path)
{
    const auto calledAt = Clock::now();
    auto tone = load(path);
    if (!tone)
        return;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({std::move(tone), calledAt});
    }
    wake_.notify_all();
}

std::string WasapiSound::beginPass()
{
    std::unique_lock lock(mutex_);
    // The worker's first attempt is quick; a pass right after start waits for it.
    wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return opened_ || !problem_.empty(); });
    if (opened_) {
        notice_.soundWorks();
        return {};
    }
    return notice_.tell(problem_);
}

void WasapiSound::run()
{
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Our own data is written far ahead, yet the writer should still be punctual.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    {
        Stream stream;
        const std::string problem = stream.open();
        {
            std::lock_guard lock(mutex_);
            problem_ = problem;
            opened_ = problem.empty();
        }
        wake_.notify_all();
        if (problem.empty()) {
            const int rate = stream.rate();
            const std::int64_t leadFrames = std::int64_t(rate) * kLead.count() / 1000;
            const auto topUpFrames = UINT32(rate * kTopUp.count() / 1000);
            const std::vector<float> silence(stream.bufferFrames(), 0.0f);
            bool running = false;
            std::int64_t written = 0;  // frames appended since the stream started
            // The tone before, while it may still set the next one's spacing.
            std::optional<platform::PlacedTone> previous;
            // When that tone starts, by the clock: what a tone after it keeps its
            // spacing from once the stream has run dry (a hold of this thread
            // longer than the silence queued). The device then played silence of
            // its own that our count of frames never saw, so frames no longer
            // tell the time since the tone before.
            Clock::time_point previousStartsAt{};
            bool ranDry = false;
            Clock::time_point lastSound = Clock::now();

            // Tones asked for and not yet written, already at the stream's rate:
            // one waits, with those after it, until the stream has room for the
            // whole of it.
            struct Pending {
                std::vector<float> samples;
                Clock::time_point calledAt;
            };
            std::deque<Pending> pending;

            std::unique_lock lock(mutex_);
            while (!stopping_) {
                wake_.wait_for(lock, kTick, [this] { return stopping_ || !requests_.empty(); });
                std::deque<Request> arrived;
                arrived.swap(requests_);
                lock.unlock();
                for (const Request& request : arrived)
                    pending.push_back({Resampled(*request.tone, rate), request.calledAt});

                while (!pending.empty()) {
                    const Pending& tone = pending.front();
                    const std::vector<float>& samples = tone.samples;
                    // What is queued cannot be rewritten: nothing starts before the
                    // end of what was written, and a tone asked for during a hold
                    // starts later than its spacing rather than closer.
                    const std::int64_t queued = running ? std::int64_t(stream.padding()) : 0;
                    const auto now = Clock::now();
                    if (running && queued == 0)
                        ranDry = true;
                    platform::PlacementRules rules;
                    rules.rate = rate;
                    rules.leadFrames = leadFrames;
                    rules.minLeadFrames = queued;
                    const std::int64_t readFrame = written - queued;
                    std::optional<platform::PlacedTone> chainTo = previous;
                    if (ranDry && previous) {
                        // The tone before, put where its start is now by the clock,
                        // taken as that much later as the clock may be off, so that
                        // the spacing comes out late rather than early.
                        const double sinceStart =
                            std::chrono::duration<double>(now - previousStartsAt - kDeviceSlack).count();
                        chainTo->frame = readFrame - std::int64_t(std::floor(sinceStart * rate));
                    }
                    const std::int64_t start =
                        std::max(platform::PlaceTone(tone.calledAt, readFrame, rules, chainTo).frame, written);
                    // Only a whole tone is written, after the silence up to its
                    // start: the stream takes no more than a buffer ahead of where
                    // it reads, and a write past that would lose the tone's end.
                    // Where the spacing puts the tone further ahead, it waits for
                    // the stream to catch up. That happens under Wine once the
                    // sound server has stalled: it counts a period off what is
                    // queued per tick of its timer and never makes up the ticks
                    // it missed, so what it says is queued stays more than our
                    // clock tells, and a run of tones spaced by the clock keeps
                    // ahead of it. (A tone longer than the buffer never fits and
                    // is written as far as it goes.)
                    const auto frames = std::int64_t(samples.size());
                    const auto bufferFrames = std::int64_t(stream.bufferFrames());
                    if (start + frames > readFrame + bufferFrames && frames + leadFrames <= bufferFrames)
                        break;
                    if (start > written)
                        written += stream.write(silence.data(), UINT32(start - written));
                    written += stream.write(samples.data(), UINT32(samples.size()));
                    if (!running)
                        running = stream.start();
                    previous = platform::PlacedTone{tone.calledAt, start};
                    // Told from what is queued after the write, not from the place
                    // chosen before it: a hold in between starts the tone later.
                    const std::int64_t aheadOfTone = std::int64_t(stream.padding()) - (written - start);
                    previousStartsAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(double(aheadOfTone) / rate));
                    ranDry = false;
                    lastSound = Clock::now() + std::chrono::milliseconds(samples.size() * 1000 / rate);
                    pending.pop_front();
                }

                if (running) {
                    const UINT32 queued = stream.padding();
                    if (queued == 0)
                        ranDry = true;
                    if (queued < topUpFrames)
                        written += stream.write(silence.data(), topUpFrames - queued);
                    if (pending.empty() && Clock::now() - lastSound > kIdleStop) {
                        stream.stop();
                        running = false;
                        written = 0;
                        previous.reset();
                        ranDry = false;
                    }
                }
                lock.lock();
            }
            if (running)
                stream.stop();
        }
    }
    if (com)
        CoUninitialize();
}

}  // namespace win32
