// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program's entry: the command line (and dialing without a
// window), the hand-over to a window already running, the sound output, the windows and the message loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialer/CommandLineNumber.h"
#include "dialer/DialCommand.h"
#include "platform/ProgramDir.h"
#include "platform/UserDataDir.h"
#include "presenters/CommandLineTexts.h"
#include "settings/SettingsFile.h"
#include "win32/DialWithoutWindow.h"
#include "win32/MainWindow.h"
#include "win32/MessageText.h"
#include "win32/ModalLoop.h"
#include "win32/SettingsDialog.h"
#include "win32/SingleInstance.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WasapiDevices.h"
#include "win32/WasapiSound.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    win32::LoadTranslations();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Dialing without a window (--send, --wav) is this start's own job: no
    // window, no hand-over.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(win32::Narrow(argv[i]));
    if (dialer::IsDialCommand(args)) {
        LocalFree(argv);
        return win32::RunDialCommand(args);
    }
    // --device NAME: the output for this run instead of the one in Settings.
    const auto deviceOption = dialer::TakeDeviceOption(args);
    std::optional<std::string> deviceForThisRun;
    std::string numberError;
    if (const auto* error = std::get_if<dialer::DialCommandError>(&deviceOption))
        numberError = win32::DialCommandErrorText(*error);
    else
        deviceForThisRun = std::get<std::optional<std::string>>(deviceOption);
    dialer::CommandLineNumber read;
    if (!args.empty())
        read = dialer::ReadCommandLineNumber(args.front());
    const std::optional<std::string>& number = read.number;
    if (!read.refused.empty()) {
        numberError = presenters::Say(win32::Tr, presenters::texts::kNotANumberToDial, {read.refused});
    }
    LocalFree(argv);

    win32::SingleInstance instanceLock;
    if (!instanceLock.serves() && win32::SingleInstance::HandOver(number)) {
        if (!numberError.empty())
            win32::ShowErrorBox(nullptr, numberError.c_str());
        return 0;
    }

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // The settings as the file holds them; a file that cannot be used is told
    // once the window shows, and the defaults serve.
    const settings::SettingsFile settingsFile(settings::SettingsFilePath(phonebook::LocateMemoryFile()));
    const settings::SettingsRead settingsRead = settingsFile.load();
    // The output opens on the chosen device; a choice made in Settings opens it afresh.
    std::string chosenDevice = deviceForThisRun.value_or(settingsRead.settings.sound.outputDevice);
    std::optional<win32::WasapiSound> sound;
    sound.emplace(chosenDevice);
    // Set while the tones go to the default because the chosen endpoint is missing.
    bool onDefaultInstead = false;
    win32::TfrmMain frmMain(
        instance, [&sound](const std::string& path) { sound->play(path); }, platform::ProgramDir(),
        platform::UserDataDir() + "\\");
    frmMain.setDialPassBegins([&sound, &frmMain, &chosenDevice, &onDefaultInstead] {
        // The chosen endpoint plugged in again: the next pass plays on it, without a restart.
        if (onDefaultInstead) {
            const auto devices = win32::ListWasapiDevices();
            if (devices && std::any_of(devices->begin(), devices->end(),
                                       [&](const platform::OutputDevice& d) { return d.id == chosenDevice; })) {
                sound.reset();
                sound.emplace(chosenDevice);
                onDefaultInstead = false;
            }
        }
        const std::string problem = sound->beginPass();
        if (!problem.empty())
            win32::ShowErrorBox(frmMain.handle(), win32::SoundProblemText(problem).c_str());
        // Told once: the output stays on the default until the endpoint is back.
        if (const std::optional<std::string> missing = sound->takeDeviceNotice()) {
            onDefaultInstead = true;
            win32::ShowErrorBox(frmMain.handle(), win32::DeviceMissingText(*missing).c_str());
        }
    });
    win32::SettingsDialog settingsDialog(
        instance, frmMain.handle(), settingsFile, [] { return win32::ListWasapiDevices(); },
        [&sound, &chosenDevice, &onDefaultInstead](const settings::Settings& chosen) {
            // Between passes only (the dialog is modal): the old output ends, the new one opens.
            chosenDevice = chosen.sound.outputDevice;
            onDefaultInstead = false;
            sound.reset();
            sound.emplace(chosenDevice);
        });
    frmMain.setSettingsCommand([&settingsDialog] { settingsDialog.showModal(); });
    if (number)
        frmMain.setDisplayText(*number);
    frmMain.show();
    if (!numberError.empty())
        win32::ShowErrorBox(frmMain.handle(), numberError.c_str());
    if (settingsRead.problem)
        win32::ShowErrorBox(frmMain.handle(), win32::MessageText(*settingsRead.problem).c_str());

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!frmMain.previewKey(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        frmMain.afterMessage();
    }
    return int(msg.wParam);
}
