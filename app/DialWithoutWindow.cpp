// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialWithoutWindow.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialer/KeyLetter.h"
#include "forms/MessageText.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "platform/SoundTexts.h"
#include "platform/ToneRender.h"
#include "platform/UserDataDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Tones = std::map<char, std::shared_ptr<const std::vector<float>>>;

// How long the output may take to open before it counts as missing: a server
// answers in milliseconds, libpulse gives up on one that does not in five seconds.
constexpr auto kOpenWait = 6s;
// After the last tone's end as the output placed it and the output's queue
// (which the server may still hold in front of it): the sink's own latency
// and a margin for a busy machine.
constexpr auto kHeardMargin = 200ms;

int fail(const QString& why)
{
    std::fprintf(stderr, "kalvoro: %s\n", qPrintable(why));
    return 1;
}

// The file the window would play for a display character: the user's own
// tone, else the program's. The name comes from the keypad table alone (the
// display character's key letter), never from what was typed.
std::string tonePath(char display)
{
    const std::string own = platform::UserDataDir();
    return dialer::ToneFilePath(platform::ProgramDir(), own.empty() ? own : own + "/", display);
}

// Each tone the plan dials, read once.
bool readTones(const dialer::SendPlan& plan, Tones& tones, std::string& unreadable)
{
    for (const dialer::PlannedTone& tone : plan.tones) {
        if (tones.count(tone.display) != 0)
            continue;
        const std::string path = tonePath(tone.display);
        std::optional<std::vector<float>> samples = platform::ReadMonoTone(path);
        if (!samples) {
            unreadable = path;
            return false;
        }
        tones[tone.display] = std::make_shared<const std::vector<float>>(std::move(*samples));
    }
    return true;
}

int writeWav(const dialer::DialCommand& command, const Tones& tones)
{
    std::vector<platform::TimedTone> timed;
    timed.reserve(command.plan.tones.size());
    for (const dialer::PlannedTone& tone : command.plan.tones)
        timed.push_back({tones.at(tone.display), tone.at});
    const std::vector<std::int16_t> samples =
        platform::RenderTones(timed, platform::kRenderTail + command.plan.trailingPause);
    if (!platform::WriteToneWav(command.wavFile, samples))
        return fail(MessageText({platform::MessageId::UnableToWriteTo, {command.wavFile}}) + QLatin1Char('.'));
    return 0;
}

QString soundProblem(const std::string& problem)
{
    if (problem.empty())
        return SoundProblemText(std::string(platform::soundtexts::kNoSoundOutput) +
                                platform::soundtexts::kUnknownReason);
    return SoundProblemText(problem);
}

int send(const dialer::DialCommand& command, const Tones& tones)
{
    // The reason is told here, once, not also by the service.
    platform::SoundService sound(platform::SoundService::Timing::Ahead, platform::SoundService::ConsoleNotice::Quiet);
    if (!sound.waitForDevice(kOpenWait))
        return fail(soundProblem(sound.beginPass()));
    if (const std::string problem = sound.beginPass(); !problem.empty())
        return fail(soundProblem(problem));
    Clock::time_point lastCall;
    dialer::PlayPlan(command.plan, [&](char display) {
        lastCall = Clock::now();
        sound.play(tonePath(display));
    });
    // Heard, not just written: the last tone's end where the output placed it,
    // and a margin for what the server holds.
    const auto lastLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        double(tones.at(command.plan.tones.back().display)->size()) / platform::kToneRate));
    const auto queue = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(sound.deviceBufferFrames()) / std::max(sound.deviceRate(), 1)));
    std::this_thread::sleep_until(lastCall + sound.startLatency() + lastLength + queue + kHeardMargin);
    // An output lost on the way means the tones were not all heard.
    if (!sound.hasDevice())
        return fail(soundProblem(sound.beginPass()));
    std::this_thread::sleep_for(command.plan.trailingPause);
    return 0;
}

}  // namespace

int RunDialCommand(const dialer::DialCommand& command)
{
    Tones tones;
    std::string unreadable;
    if (!readTones(command.plan, tones, unreadable))
        return fail(QCoreApplication::translate("CommandLine", "Cannot read the tone file %1")
                        .arg(QString::fromStdString(unreadable)));
    switch (command.mode) {
    case dialer::DialMode::Wav: return writeWav(command, tones);
    case dialer::DialMode::Send: return send(command, tones);
    case dialer::DialMode::None: break;
    }
    return 0;
}
