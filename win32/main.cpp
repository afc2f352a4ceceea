// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows program's entry: the command line (and dialing without a
// window), the hand-over to a window already running, the sound output, the windows and the message loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "dialer/CommandLineNumber.h"
#include "dialer/DialCommand.h"
#include "platform/ProgramDir.h"
#include "platform/UserDataDir.h"
#include "win32/DialWithoutWindow.h"
#include "win32/MainWindow.h"
#include "win32/MessageText.h"
#include "win32/ModalLoop.h"
#include "win32/SingleInstance.h"
#include "win32/Text.h"
#include "win32/Tr.h"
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
    dialer::CommandLineNumber read;
    if (argc > 1)
        read = dialer::ReadCommandLineNumber(args.front());
    const std::optional<std::string>& number = read.number;
    std::string numberError;
    if (!read.refused.empty()) {
        numberError = win32::Tr("CommandLine", "Not a number to dial: %1");
        if (const auto at = numberError.find("%1"); at != std::string::npos)
            numberError.replace(at, 2, read.refused);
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

    win32::WasapiSound sound;
    win32::TfrmMain frmMain(
        instance, [&sound](const std::string& path) { sound.play(path); }, platform::ProgramDir(),
        platform::UserDataDir() + "\\");
    frmMain.setDialPassBegins([&sound, &frmMain] {
        const std::string problem = sound.beginPass();
        if (!problem.empty())
            win32::ShowErrorBox(frmMain.handle(), win32::SoundProblemText(problem).c_str());
    });
    if (number)
        frmMain.setDisplayText(*number);
    frmMain.show();
    if (!numberError.empty())
        win32::ShowErrorBox(frmMain.handle(), numberError.c_str());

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
