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

#include "app/ReleaseOnSignal.h"
#include "dialer/KeyLetter.h"
#include "forms/MessageText.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "platform/SoundTexts.h"
#include "platform/ToneRender.h"
#include "platform/UserDataDir.h"
#include "radio/Keyer.h"
#include "radio/Transmitter.h"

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
// A sound server answers the timing request behind a tone within this.
constexpr auto kServerReply = 30ms;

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

QString keyingFailed(const std::string& why)
{
    return QCoreApplication::translate("Radio", "The radio could not be keyed: %1").arg(QString::fromStdString(why));
}

QString timedOut(int seconds)
{
    return QCoreApplication::translate("Radio", "Transmit time-out: the radio was released after %1 s").arg(seconds);
}

int send(const dialer::DialCommand& command, const Tones& tones, const std::optional<radio::PttSettings>& ptt)
{
    // The reason is told here, once, not also by the service.
    platform::SoundService sound(platform::SoundService::Timing::Ahead, platform::SoundService::ConsoleNotice::Quiet);
    if (!sound.waitForDevice(kOpenWait))
        return fail(soundProblem(sound.beginPass()));
    if (const std::string problem = sound.beginPass(); !problem.empty())
        return fail(soundProblem(problem));
    std::unique_ptr<radio::Transmitter> transmitter;
    if (ptt && ptt->method != radio::PttMethod::None) {
        std::string why;
        std::unique_ptr<radio::Keyer> keyer = radio::MakeKeyer(*ptt, why);
        if (!keyer)
            return fail(keyingFailed(why));
        transmitter = std::make_unique<radio::Transmitter>(std::move(keyer), *ptt);
        radio::Transmitter* const tx = transmitter.get();
        SetReleaseOnSignal([tx] { tx->releaseForGood(); });
        // Nothing is sounded that the radio would not send.
        if (const std::string why = transmitter->keyForPass(); !why.empty()) {
            SetReleaseOnSignal({});
            return fail(keyingFailed(why));
        }
    }
    Clock::time_point lastCall;
    bool lost = false;
    dialer::PlayPlan(command.plan, [&](char display) {
        if (lost || (transmitter && transmitter->timedOut()))
            return;
        lastCall = Clock::now();
        sound.play(tonePath(display));
        if (!transmitter)
            return;
        if (!sound.hasDevice()) {
            lost = true;
            transmitter->releaseNow();
        } else if (const auto heard = sound.lastToneHeardBy()) {
            transmitter->toneHeardUntil(*heard);
        }
    });
    // Heard, not just written: the last tone's end where the output placed it,
    // and a margin for what the server holds.
    const auto lastLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        double(tones.at(command.plan.tones.back().display)->size()) / platform::kToneRate));
    const auto queue = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(sound.deviceBufferFrames()) / std::max(sound.deviceRate(), 1)));
    const Clock::time_point heardBy = lastCall + sound.startLatency() + lastLength + queue + kHeardMargin;
    if (transmitter) {
        // Released the tail after the output's own account of the last tone's
        // end (the server's reply behind the tone makes it exact, a few
        // milliseconds on; where it has none, the estimate above), or after
        // the output shows it heard, should a starved server play it later.
        std::this_thread::sleep_for(kServerReply);
        const std::optional<Clock::time_point> placed = sound.lastToneHeardBy();
        transmitter->passEnded(placed ? *placed : heardBy, [&sound] { return sound.lastToneHeard(); });
    }
    std::this_thread::sleep_until(heardBy);
    if (transmitter) {
        transmitter->waitUntilReleased(std::chrono::milliseconds(ptt->tailMs) + std::chrono::seconds(5));
        const bool wasTimedOut = transmitter->timedOut();
        transmitter.reset();
        SetReleaseOnSignal({});
        if (wasTimedOut)
            return fail(timedOut(ptt->timeOutS));
    }
    // An output lost on the way means the tones were not all heard.
    if (lost || !sound.hasDevice())
        return fail(soundProblem(sound.beginPass()));
    std::this_thread::sleep_for(command.plan.trailingPause);
    return 0;
}

}  // namespace

int RunDialCommand(const dialer::DialCommand& command, const std::optional<radio::PttSettings>& ptt)
{
    Tones tones;
    std::string unreadable;
    if (!readTones(command.plan, tones, unreadable))
        return fail(QCoreApplication::translate("CommandLine", "Cannot read the tone file %1")
                        .arg(QString::fromStdString(unreadable)));
    switch (command.mode) {
    case dialer::DialMode::Wav: return writeWav(command, tones);
    case dialer::DialMode::Send: return send(command, tones, ptt);
    case dialer::DialMode::None: break;
    }
    return 0;
}
