// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/DialWithoutWindow.h"

#include <windows.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "dialer/DialCommand.h"
#include "dialer/KeyLetter.h"
#include "phonebook/MemoryFileLocation.h"
#include "platform/ProgramDir.h"
#include "platform/ToneRender.h"
#include "platform/UserDataDir.h"
#include "presenters/CommandLineTexts.h"
#include "radio/Keyer.h"
#include "radio/PttSettings.h"
#include "radio/Transmitter.h"
#include "settings/SettingsFile.h"
#include "win32/MessageText.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WasapiDevices.h"
#include "win32/WasapiSound.h"

namespace win32 {

namespace {

using namespace std::chrono_literals;

// The output's lead and what the device still holds after the last tone's end.
constexpr auto kHeardMargin = 200ms;
// Each tone is written this far ahead of the device's clock: it is heard
// that long after its call.
constexpr auto kOutputLead = 40ms;

// The radio keyed for this run; a Ctrl+C or a closed console releases it first.
radio::Transmitter* activeTransmitter = nullptr;

BOOL WINAPI releaseOnConsoleEnd(DWORD)
{
    if (radio::Transmitter* tx = activeTransmitter)
        tx->releaseForGood();
    return FALSE;  // and then ends as it always did
}

// The text goes where the stream goes: a file or pipe the caller redirected
// it to, else the console of the program that started us. A program of the
// windows subsystem has neither by itself.
void print(DWORD stream, const std::string& line)
{
    HANDLE err = ::GetStdHandle(stream);
    bool owned = false;
    if ((err == nullptr || err == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        err = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
        owned = err != INVALID_HANDLE_VALUE;
    }
    if (err == nullptr || err == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(err, &mode)) {
        // A console shows wide text in any code page.
        const std::wstring wide = Widen(line);
        ::WriteConsoleW(err, wide.data(), DWORD(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(err, line.data(), DWORD(line.size()), &written, nullptr);
    }
    if (owned)
        ::CloseHandle(err);
}

void printLine(const std::string& text)
{
    print(STD_ERROR_HANDLE, "kalvoro: " + text + "\n");
}

void printOut(const std::string& text)
{
    print(STD_OUTPUT_HANDLE, text);
}

int fail(const std::string& why)
{
    printLine(why);
    return 1;
}

std::string withArgs(std::string text, const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size() && i < 9; ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

}  // namespace

// The same words as the Linux program's, in the user's language.
std::string DialCommandErrorText(const dialer::DialCommandError& error)
{
    return presenters::DialCommandWording(error, Tr);
}

namespace {

// The file the window would play for a display character: the user's own
// tone, else the program's; named from the keypad table alone.
std::string tonePath(char display)
{
    const std::string own = platform::UserDataDir();
    return dialer::ToneFilePath(platform::ProgramDir(), own.empty() ? own : own + "\\", display);
}

int writeWav(const dialer::DialCommand& command, const std::vector<platform::TimedTone>& tones)
{
    const std::vector<std::int16_t> samples =
        platform::RenderTones(tones, platform::kRenderTail + command.plan.trailingPause);
    if (!platform::WriteToneWav(command.wavFile, samples))
        return fail(MessageText({platform::MessageId::UnableToWriteTo, {command.wavFile}}) + ".");
    return 0;
}

std::string pttErrorText(const radio::PttError& error)
{
    return presenters::PttWording(error, Tr);
}

std::string keyingFailed(const std::string& why)
{
    return withArgs(Tr("Radio", "The radio could not be keyed: %1"), {why});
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
        printLine(MessageText(*read.problem));
    return read.settings.sound.outputDevice;
}

int send(const dialer::DialCommand& command, const std::vector<platform::TimedTone>& tones,
         const std::optional<radio::PttSettings>& ptt)
{
    WasapiSound sound(chosenDevice(command));
    if (const std::string problem = sound.beginPass(); !problem.empty())
        return fail(SoundProblemText(problem));
    if (const std::optional<std::string> missing = sound.takeDeviceNotice()) {
        // Asked for by name for this run: a script must not take the
        // default's speakers for the device it named.
        if (command.device)
            return fail(DeviceMissingText(*missing, false));
        printLine(DeviceMissingText(*missing, true));
    }
    std::unique_ptr<radio::Transmitter> transmitter;
    if (ptt && ptt->method != radio::PttMethod::None) {
        std::string why;
        std::unique_ptr<radio::Keyer> keyer = radio::MakeKeyer(*ptt, why);
        if (!keyer)
            return fail(keyingFailed(why));
        transmitter = std::make_unique<radio::Transmitter>(std::move(keyer), *ptt);
        activeTransmitter = transmitter.get();
        ::SetConsoleCtrlHandler(&releaseOnConsoleEnd, TRUE);
        // Nothing is sounded that the radio would not send.
        if (const std::string why = transmitter->keyForPass(); !why.empty()) {
            activeTransmitter = nullptr;
            return fail(keyingFailed(why));
        }
    }
    std::chrono::steady_clock::time_point lastCall;
    dialer::PlayPlan(command.plan, [&](char display) {
        if (transmitter && transmitter->timedOut())
            return;
        lastCall = std::chrono::steady_clock::now();
        sound.play(tonePath(display));
    });
    const auto lastLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(tones.back().samples->size()) / platform::kToneRate));
    if (transmitter)
        transmitter->passEnded(lastCall + kOutputLead + lastLength);
    std::this_thread::sleep_until(lastCall + lastLength + kHeardMargin);
    if (transmitter) {
        transmitter->waitUntilReleased(std::chrono::milliseconds(ptt->tailMs) + std::chrono::seconds(5));
        const bool timedOut = transmitter->timedOut();
        activeTransmitter = nullptr;
        transmitter.reset();
        if (timedOut) {
            return fail(withArgs(Tr("Radio", "Transmit time-out: the radio was released after %1 s"),
                                 {std::to_string(ptt->timeOutS)}));
        }
    }
    // An output that could not be opened, or was lost, is told now.
    if (const std::string problem = sound.beginPass(); !problem.empty())
        return fail(SoundProblemText(problem));
    std::this_thread::sleep_for(command.plan.trailingPause);
    return 0;
}

// One device a line: the id --device takes, a tab, its description.
int listDevices()
{
    const std::optional<std::vector<platform::OutputDevice>> devices = ListWasapiDevices();
    if (!devices)
        return fail(Tr("CommandLine", "The output devices cannot be listed now"));
    std::string lines;
    for (const platform::OutputDevice& device : *devices)
        lines += device.id + "\t" + device.description + "\n";
    printOut(lines);
    return 0;
}

}  // namespace

int RunDialCommand(const std::vector<std::string>& given)
{
    // The keying options are the radio's; the rest is the dial command.
    auto keying = radio::ReadPttOptions(given, radio::PttSettings{});
    if (const auto* error = std::get_if<radio::PttError>(&keying))
        return fail(pttErrorText(*error));
    const std::vector<std::string> args = std::move(std::get<radio::PttOptions>(keying).rest);
    const std::optional<radio::PttSettings> ptt = std::get<radio::PttOptions>(keying).settings;
    const auto read = dialer::ReadDialCommand(args);
    if (const auto* error = std::get_if<dialer::DialCommandError>(&read))
        return fail(DialCommandErrorText(*error));
    const dialer::DialCommand& command = std::get<dialer::DialCommand>(read);
    if (command.mode == dialer::DialMode::ListDevices)
        return listDevices();
    std::vector<platform::ToneCall> calls;
    for (const dialer::PlannedTone& tone : command.plan.tones)
        calls.push_back({tonePath(tone.display), tone.at});
    std::string unreadable;
    const std::optional<std::vector<platform::TimedTone>> tones = platform::ReadToneCalls(calls, unreadable);
    if (!tones)
        return fail(withArgs(Tr("CommandLine", "Cannot read the tone file %1"), {unreadable}));
    switch (command.mode) {
    case dialer::DialMode::Wav:
        if (ptt)
            return fail(pttErrorText({radio::PttProblem::PttAlone, {}}));
        return writeWav(command, *tones);
    case dialer::DialMode::Send: return send(command, *tones, ptt);
    case dialer::DialMode::None:
    case dialer::DialMode::ListDevices: break;
    }
    return 0;
}

}  // namespace win32
