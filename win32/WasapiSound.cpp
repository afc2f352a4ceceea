// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WasapiSound.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ToneTimeline.h"
#include "win32/Text.h"

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

// How far ahead of the play position a tone on its own is written: the delay
// from a call to its sound, and the longest hold of our thread that silence
// rides out.
constexpr std::chrono::milliseconds kLead{40};
// Between tones silence keeps the stream only this far ahead, so the next tone
// of a pass, due a lead ahead, finds its start not yet written over.
constexpr std::chrono::milliseconds kTopUp{25};
// The stream's buffer: room for the lead and a whole tone with its spacing.
constexpr REFERENCE_TIME kBufferDuration = 5'000'000;  // 500 ms in 100 ns units
// The stream's event is waited for no longer than this: a device that stopped
// signalling is asked, and found lost, within it.
constexpr DWORD kEventTimeoutMs = 100;
// How far off the clock's account of what the device played may be, after the
// stream ran dry: what is queued is told to within the device's period, and
// under Wine it leaves out what Wine's own thread has passed on to the sound
// server (about 25 ms), which plays on after the stream says it is empty.
constexpr std::chrono::milliseconds kDeviceSlack{40};
// A lost device is opened again at most this often.
constexpr std::chrono::seconds kReopenEvery{1};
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

// The device's id, or empty.
std::wstring DeviceId(IMMDevice* device)
{
    LPWSTR id = nullptr;
    if (FAILED(device->GetId(&id)) || id == nullptr)
        return {};
    std::wstring text(id);
    CoTaskMemFree(id);
    return text;
}

// The default output's id, or empty when there is none.
std::wstring DefaultDeviceId()
{
    ComPtr<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(enumerator.out()))))
        return {};
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.out())))
        return {};
    return DeviceId(device.p);
}

// The open stream and what it takes: float or 16-bit samples, any channel
// count and rate. It signals `event` each time the device wants data.
class Stream {
public:
    // Empty on success, else the reason. The endpoint `deviceId`, or the
    // default one (with `fellBack` set) when that is not there now.
    std::string open(HANDLE event, const std::wstring& deviceId, bool& fellBack)
    {
        ComPtr<IMMDeviceEnumerator> enumerator;
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      reinterpret_cast<void**>(enumerator.out()));
        if (FAILED(hr))
            return HresultText("the device list", hr);
        ComPtr<IMMDevice> device;
        DWORD state = 0;
        if (!deviceId.empty() && (FAILED(enumerator->GetDevice(deviceId.c_str(), device.out())) ||
                                  FAILED(device->GetState(&state)) || state != DEVICE_STATE_ACTIVE)) {
            fellBack = true;
            device.reset();
        }
        if (device.p == nullptr)
            hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
        if (FAILED(hr))
            return hr == E_NOTFOUND ? std::string("no sound device") : HresultText("the default device", hr);
        deviceId_ = DeviceId(device.p);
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
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, kBufferDuration, 0, mix,
                                 nullptr);
        CoTaskMemFree(mix);
        if (FAILED(hr))
            return HresultText("opening the stream", hr);
        hr = client_->SetEventHandle(event);
        if (FAILED(hr))
            return HresultText("the stream's event", hr);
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
    const std::wstring& deviceId() const { return deviceId_; }

    // Frames queued and not yet played.
    HRESULT padding(UINT32& queued) { return client_->GetCurrentPadding(&queued); }

    // Appends mono samples; `frames` must fit in the free room.
    HRESULT write(const std::int16_t* mono, UINT32 frames)
    {
        BYTE* data = nullptr;
        HRESULT hr = render_->GetBuffer(frames, &data);
        if (FAILED(hr))
            return hr;
        for (UINT32 f = 0; f < frames; ++f) {
            for (int c = 0; c < channels_; ++c) {
                if (isFloat_)
                    reinterpret_cast<float*>(data)[f * channels_ + c] = float(mono[f]) / 32768.0f;
                else
                    reinterpret_cast<short*>(data)[f * channels_ + c] = mono[f];
            }
        }
        return render_->ReleaseBuffer(frames, 0);
    }

    HRESULT start() { return client_->Start(); }
    void stop()
    {
        client_->Stop();
        client_->Reset();
    }

private:
    ComPtr<IAudioClient> client_;
    ComPtr<IAudioRenderClient> render_;
    std::wstring deviceId_;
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

// One open stream's writer: places the tones on the timeline and keeps the
// device's buffer filled from it.
class StreamWriter {
public:
    explicit StreamWriter(std::unique_ptr<Stream> stream)
        : stream_(std::move(stream)), rate_(stream_->rate()), timeline_(rules(0))
    {}

    struct Tone {
        std::shared_ptr<const WavTone> wav;
        Clock::time_point calledAt;
    };

    // Places the tones asked for, writes what is due and keeps the buffer
    // topped up with silence. A failed call means the device is lost.
    HRESULT serve(const std::vector<Tone>& asked)
    {
        UINT32 queued = 0;
        if (HRESULT hr = stream_->padding(queued); FAILED(hr))
            return hr;
        const auto now = Clock::now();
        if (running_ && queued == 0)
            skipWhatTheDevicePlayedDry(now);
        const std::int64_t readFrame = written_ - std::int64_t(queued);
        if (!asked.empty()) {
            // Nothing can be written before the end of what is queued.
            timeline_.setRules(rules(queued));
            for (const Tone& tone : asked) {
                auto samples = std::make_shared<const std::vector<float>>(Resampled(*tone.wav, rate_));
                unwritten_.push_back(timeline_.place(std::move(samples), tone.calledAt, readFrame).id);
            }
        }
        if (HRESULT hr = write(readFrame, queued, now); FAILED(hr))
            return hr;
        timeline_.forget(readFrame);
        if (running_ && unwritten_.empty() && now - lastSoundEnds_ > platform::kIdleStreamStops) {
            stream_->stop();
            running_ = false;
        }
        return S_OK;
    }

    // While running the stream's event wakes the writer; else nothing does.
    bool running() const { return running_; }
    bool sameDeviceAsDefault() const { return stream_->deviceId() == DefaultDeviceId(); }

private:
    platform::TimelineRules rules(UINT32 queued) const
    {
        platform::TimelineRules rules;
        rules.placement.rate = rate_;
        rules.placement.leadFrames = std::int64_t(rate_) * kLead.count() / 1000;
        rules.placement.minLeadFrames = queued;
        rules.fadeFrames = int(std::int64_t(rate_) * platform::kToneFade.count() / 1000);
        return rules;
    }

    // The stream ran dry (a hold of this thread longer than the silence
    // queued): the device played silence of its own that the count of frames
    // never saw. That span is skipped on the timeline, so a tone chained to
    // one before it keeps its spacing by the clock; taken as that much shorter
    // as the clock may be off, so the spacing comes out late rather than early.
    void skipWhatTheDevicePlayedDry(Clock::time_point now)
    {
        const auto ranOutAt = checkedAt_ + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(double(queuedAtCheck_) / rate_));
        const auto dry = now - ranOutAt - kDeviceSlack;
        if (dry > Clock::duration::zero())
            written_ += std::int64_t(std::chrono::duration<double>(dry).count() * rate_);
    }

    // Writes every tone placed and not yet written, whole, with the silence
    // before it, and silence up to the top-up. A tone that does not fit in the
    // free room waits, with those after it, until it does: under Wine, after
    // the sound server stalled, the device says more is queued than the clock
    // tells, and a run of tones spaced by the clock keeps ahead of it. (A tone
    // longer than the buffer never fits and is written as far as it goes.)
    HRESULT write(std::int64_t readFrame, UINT32 queued, Clock::time_point now)
    {
        const std::int64_t bufferEnd = readFrame + std::int64_t(stream_->bufferFrames());
        const std::int64_t leadFrames = std::int64_t(rate_) * kLead.count() / 1000;
        std::int64_t target = std::max(written_, readFrame + std::int64_t(rate_) * kTopUp.count() / 1000);
        for (const platform::ToneTimeline::Id id : unwritten_) {
            const platform::ToneTimeline::Tone* tone = timeline_.find(id);
            const std::int64_t length = tone->end() - tone->start;
            if (tone->end() <= bufferEnd || length + leadFrames > std::int64_t(stream_->bufferFrames())) {
                target = std::max(target, std::min(tone->end(), bufferEnd));
                continue;
            }
            target = std::min(target, std::max(written_, tone->start));
            break;
        }
        target = std::min(target, bufferEnd);
        if (target > written_) {
            const std::vector<std::int16_t> block = timeline_.render(written_, target);
            if (HRESULT hr = stream_->write(block.data(), UINT32(block.size())); FAILED(hr))
                return hr;
            written_ = target;
            queued += UINT32(block.size());
        }
        while (!unwritten_.empty()) {
            const platform::ToneTimeline::Tone* tone = timeline_.find(unwritten_.front());
            if (tone->end() > written_ && tone->end() <= bufferEnd)
                break;
            // In the device's hands: on time by construction, nothing to confirm.
            timeline_.sent(tone->id);
            timeline_.arrived(tone->id, readFrame, readFrame);
            lastSoundEnds_ = now + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(double(tone->end() - readFrame) / rate_));
            unwritten_.pop_front();
        }
        if (!running_ && written_ > readFrame) {
            if (HRESULT hr = stream_->start(); FAILED(hr))
                return hr;
            running_ = true;
        }
        checkedAt_ = now;
        queuedAtCheck_ = queued;
        return S_OK;
    }

    std::unique_ptr<Stream> stream_;
    int rate_;
    platform::ToneTimeline timeline_;
    std::deque<platform::ToneTimeline::Id> unwritten_;  // placed, not yet in the device's buffer
    std::int64_t written_ = 0;                          // timeline frames written, or skipped while dry
    bool running_ = false;
    Clock::time_point checkedAt_{};  // when what was queued was last known
    UINT32 queuedAtCheck_ = 0;
    Clock::time_point lastSoundEnds_{};
};

}  // namespace

WasapiSound::WasapiSound(std::string deviceId)
    : requestEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), deviceId_(std::move(deviceId)),
      worker_([this] { run(); })
{}

std::optional<std::string> WasapiSound::takeDeviceNotice()
{
    std::unique_lock lock(mutex_);
    attempted_.wait_for(lock, std::chrono::milliseconds(500), [this] { return tried_; });
    std::optional<std::string> missing;
    missing.swap(missingDevice_);
    return missing;
}

WasapiSound::~WasapiSound()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    SetEvent(requestEvent_);
    worker_.join();
    CloseHandle(requestEvent_);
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
    SetEvent(requestEvent_);
}

std::string WasapiSound::beginPass()
{
    std::unique_lock lock(mutex_);
    if (tried_ && opened_) {
        // The device may have gone since the last tone (unplugged, the sound
        // service stopped): the worker asks it now, so this pass is told.
        checkAsked_ = true;
        SetEvent(requestEvent_);
        attempted_.wait_for(lock, std::chrono::milliseconds(150), [this] { return !checkAsked_; });
    }
    if (tried_ && !opened_) {
        // Lost or never opened: the worker tries again now (at most once a
        // second) and the pass waits a moment for it.
        reopenAsked_ = true;
        SetEvent(requestEvent_);
        attempted_.wait_for(lock, std::chrono::milliseconds(200), [this] { return !reopenAsked_; });
    }
    // The worker's first attempt is quick; a pass right after start waits for it.
    attempted_.wait_for(lock, std::chrono::milliseconds(500), [this] { return tried_; });
    if (opened_) {
        notice_.soundWorks();
        return {};
    }
    return notice_.tell(problem_);
}

bool WasapiSound::takeRequests(std::deque<Request>& into)
{
    std::lock_guard lock(mutex_);
    for (Request& request : requests_)
        into.push_back(std::move(request));
    requests_.clear();
    return stopping_;
}

void WasapiSound::run()
{
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Our own data is written far ahead, yet the writer should still be punctual.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    HANDLE streamEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::unique_ptr<StreamWriter> writer;
    Clock::time_point lastAttempt{};
    const auto open = [&] {
        lastAttempt = Clock::now();
        auto stream = std::make_unique<Stream>();
        bool fellBack = false;
        const std::string problem = stream->open(streamEvent, Widen(deviceId_), fellBack);
        writer = problem.empty() ? std::make_unique<StreamWriter>(std::move(stream)) : nullptr;
        std::lock_guard lock(mutex_);
        problem_ = problem;
        opened_ = problem.empty();
        if (fellBack && opened_)
            missingDevice_ = deviceId_;
        tried_ = true;
        reopenAsked_ = false;
        attempted_.notify_all();
    };
    open();
    std::deque<Request> arrived;
    for (;;) {
        const HANDLE handles[] = {requestEvent_, streamEvent};
        const bool running = writer && writer->running();
        WaitForMultipleObjects(running ? 2 : 1, handles, FALSE, running ? kEventTimeoutMs : INFINITE);
        if (takeRequests(arrived))
            break;
        bool reopen = false;
        {
            std::lock_guard lock(mutex_);
            reopen = reopenAsked_;
        }
        // A lost output is tried again for a pass or a tone, at most once a
        // second; a stopped stream follows a change of the default device.
        if (!writer && (reopen || !arrived.empty()) && Clock::now() - lastAttempt >= kReopenEvery)
            open();
        else if (deviceId_.empty() && writer && !writer->running() && !arrived.empty() &&
                 !writer->sameDeviceAsDefault())
            open();
        else if (reopen) {
            std::lock_guard lock(mutex_);
            reopenAsked_ = false;
            attempted_.notify_all();
        }
        std::vector<StreamWriter::Tone> asked;
        for (const Request& request : arrived)
            asked.push_back({request.tone, request.calledAt});
        arrived.clear();
        if (writer && FAILED(writer->serve(asked))) {
            // Unplugged, the default changed under a running stream, or the
            // sound service restarted: told once, opened afresh when next needed.
            writer.reset();
            std::lock_guard lock(mutex_);
            problem_ = "the sound device was removed";
            opened_ = false;
        }
        // Without a writer the tones asked for are silence; the next pass is told why.
        std::lock_guard lock(mutex_);
        if (checkAsked_) {
            checkAsked_ = false;
            attempted_.notify_all();
        }
    }
    writer.reset();
    CloseHandle(streamEvent);
    if (com)
        CoUninitialize();
}

}  // namespace win32
