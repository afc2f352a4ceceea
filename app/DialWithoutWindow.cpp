// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialWithoutWindow.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/ReleaseOnSignal.h"
#include "dialer/KeyLetter.h"
#include "forms/MessageText.h"
#include "phonebook/MemoryFileLocation.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "platform/SoundTexts.h"
#include "platform/ToneRender.h"
#include "platform/UserDataDir.h"
#include "radio/Keyer.h"
#include "radio/Transmitter.h"
#include "settings/SettingsFile.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the output may take to open before it counts as missing: a server
// answers in milliseconds, libpulse gives up on one that does not in five seconds.
constexpr auto kOpenWait = 6s;
// After the last tone's end as the output placed it and the output's queue
// (which the server may still hold in front of it): the sink's own latency
// and a margin for a busy machine.
constexpr auto kHeardMargin = 200ms;
// How long --list-devices waits for the sound system.
constexpr auto kListWait = 5s;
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

int writeWav(const dialer::DialCommand& command, const std::vector<platform::TimedTone>& tones)
{
    const std::vector<std::int16_t> samples =
        platform::RenderTones(tones, platform::kRenderTail + command.plan.trailingPause);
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

// The output chosen for this run: --device, else the one in Settings (whose
// file's trouble is told and passed over: the default serves).
std::string chosenDevice(const dialer::DialCommand& command)
{
    if (command.device)
        return *command.device;
    const settings::SettingsRead read =
        settings::SettingsFile(settings::SettingsFilePath(phonebook::LocateMemoryFile())).load();
    if (read.problem)
        std::fprintf(stderr, "kalvoro: %s\n", qPrintable(MessageText(*read.problem)));
    return read.settings.sound.outputDevice;
}

QString keyingFailed(const std::string& why)
{
    return QCoreApplication::translate("Radio", "The radio could not be keyed: %1").arg(QString::fromStdString(why));
}

QString timedOut(int seconds)
{
    return QCoreApplication::translate("Radio", "Transmit time-out: the radio was released after %1 s").arg(seconds);
}

int send(const dialer::DialCommand& command, const std::vector<platform::TimedTone>& tones,
         const std::optional<radio::PttSettings>& ptt)
{
    // The reason is told here, once, not also by the service.
    platform::SoundService sound(platform::SoundService::Timing::Ahead, platform::SoundService::ConsoleNotice::Quiet,
                                 chosenDevice(command));
    if (!sound.waitForDevice(kOpenWait))
        return fail(soundProblem(sound.beginPass()));
    if (const std::string problem = sound.beginPass(); !problem.empty())
        return fail(soundProblem(problem));
    if (const std::optional<std::string> missing = sound.takeDeviceNotice()) {
        // Asked for by name for this run: a script must not take the
        // default's speakers for the device it named.
        if (command.device)
            return fail(DeviceMissingText(*missing, false));
        std::fprintf(stderr, "kalvoro: %s\n", qPrintable(DeviceMissingText(*missing, true)));
    }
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
    const auto lastLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(tones.back().samples->size()) / platform::kToneRate));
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

// One device a line: the id --device takes, a tab, its description.
int listDevices()
{
    const std::optional<std::vector<platform::OutputDevice>> devices = platform::SoundService::ListDevices(kListWait);
    if (!devices)
        return fail(QCoreApplication::translate("CommandLine", "The output devices cannot be listed now"));
    for (const platform::OutputDevice& device : *devices)
        std::printf("%s\t%s\n", device.id.c_str(), device.description.c_str());
    return 0;
}

}  // namespace

int RunDialCommand(const dialer::DialCommand& command, const std::optional<radio::PttSettings>& ptt)
{
    if (command.mode == dialer::DialMode::ListDevices)
        return listDevices();
    std::vector<platform::ToneCall> calls;
    for (const dialer::PlannedTone& tone : command.plan.tones)
        calls.push_back({tonePath(tone.display), tone.at});
    std::string unreadable;
    const std::optional<std::vector<platform::TimedTone>> tones = platform::ReadToneCalls(calls, unreadable);
    if (!tones)
        return fail(QCoreApplication::translate("CommandLine", "Cannot read the tone file %1")
                        .arg(QString::fromStdString(unreadable)));
    switch (command.mode) {
    case dialer::DialMode::Wav: return writeWav(command, *tones);
    case dialer::DialMode::Send: return send(command, *tones, ptt);
    case dialer::DialMode::None:
    case dialer::DialMode::ListDevices: break;
    }
    return 0;
}
