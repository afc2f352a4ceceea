// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ToneRender.h"

#include <cmath>
#include <limits>
#include <map>

#include "platform/FileLayer.h"
#include "platform/ToneTimeline.h"

namespace platform {

namespace {

// The fade under a tone's head, as the outputs make it.

}  // namespace

std::vector<float> MonoAtRate(const WavSound& sound, int rate)
{
    const auto channels = static_cast<std::size_t>(sound.channels);
    if (channels == 0 || sound.rate <= 0 || rate <= 0)
        return {};
    const std::size_t frames = sound.samples.size() / channels;
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += sound.samples[f * channels + c];
        mono[f] = channels == 1 ? sum : sum / static_cast<float>(channels);
    }
    if (sound.rate == rate || mono.empty())
        return mono;
    // Linear interpolation: the tones are two sines far below either rate's
    // limit, so it is heard as the same tone.
    const double step = static_cast<double>(sound.rate) / rate;
    const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(frames - 1) / step)) + 1;
    std::vector<float> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const auto left = static_cast<std::size_t>(at);
        const std::size_t right = std::min(left + 1, frames - 1);
        const auto part = static_cast<float>(at - static_cast<double>(left));
        out[i] = mono[left] + (mono[right] - mono[left]) * part;
    }
    return out;
}

std::optional<std::vector<float>> ReadMonoTone(const std::string& path, int rate)
{
    std::string bytes;
    if (ReadFileBytes(path, bytes) != ReadResult::Ok)
        return std::nullopt;
    const std::optional<WavSound> sound =
        ParseWav(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!sound)
        return std::nullopt;
    return MonoAtRate(*sound, rate);
}

std::optional<std::vector<TimedTone>> ReadToneCalls(std::span<const ToneCall> calls, std::string& unreadable)
{
    std::map<std::string, std::shared_ptr<const std::vector<float>>> read;
    std::vector<TimedTone> tones;
    tones.reserve(calls.size());
    for (const ToneCall& call : calls) {
        auto& samples = read[call.path];
        if (!samples) {
            std::optional<std::vector<float>> tone = ReadMonoTone(call.path);
            if (!tone) {
                unreadable = call.path;
                return std::nullopt;
            }
            samples = std::make_shared<const std::vector<float>>(std::move(*tone));
        }
        tones.push_back({samples, call.calledAt});
    }
    return tones;
}

std::vector<std::int16_t> RenderTones(std::span<const TimedTone> tones, std::chrono::milliseconds tail)
{
    TimelineRules rules;
    rules.placement.rate = kToneRate;
    // Read at frame 0 for good: the first tone starts there and every later
    // one is chained to the tone before at its calls' spacing, however long
    // the pauses between them.
    rules.placement.leadFrames = 0;
    rules.placement.minLeadFrames = 0;
    rules.placement.sameRunWithin = std::chrono::nanoseconds::max();
    // Nothing is ever late here, so a run has nothing to catch up on.
    rules.placement.catchUpBeyondFrames = FramesAtLeast(std::chrono::hours(24), kToneRate);
    rules.fadeFrames = static_cast<int>(FramesAtLeast(kToneFade, kToneRate));
    ToneTimeline timeline(rules);
    for (const TimedTone& tone : tones)
        timeline.place(tone.samples, ToneClock::time_point(tone.calledAt), 0);
    return timeline.render(0, timeline.lastEnd() + FramesAtLeast(tail, kToneRate));
}

bool WriteToneWav(const std::string& path, std::span<const std::int16_t> samples)
{
    const std::string bytes = EncodeWav16Mono(samples, kToneRate);
    if (bytes.empty())
        return false;
    FileUpdate update(path);
    if (!update.locked())
        return false;
    // Only to keep an existing file's permissions; a file too large to read
    // (an earlier long rendering) is replaced all the same.
    std::string before;
    const ReadResult found = update.read(before);
    if (found != ReadResult::Ok && found != ReadResult::Missing && found != ReadResult::TooLarge)
        return false;
    return update.replace(found == ReadResult::Ok, bytes) == FileUpdate::Publish::Done;
}

}  // namespace platform
