// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the command line (and dialing without a window), the
// hand-over to a copy already running, the application object and its title, the one sound service, the
// main window with its dialogs, and the message loop until the dialer closes.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/DialWithoutWindow.h"
#include "app/ExitAfterFirstPaint.h"
#include "app/ReleaseOnSignal.h"
#include "app/RequestReceiver.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"
#include "forms/ErrorBox.h"
#include "forms/MessageText.h"
#include "forms/UfrmMain.h"
#include "phonebook/MemoryFileLocation.h"
#include "platform/SoundService.h"
#include "radio/KeyedNote.h"
#include "radio/Keyer.h"
#include "radio/Transmitter.h"
#include "settings/SettingsFile.h"

namespace {

// The window's fixed place on the screen, unless that would put it (partly) off every screen.
void placeMainWindow(QWidget& window)
{
    const QRect wanted(QPoint(254, 438), window.frameGeometry().size());
    QScreen* screen = QGuiApplication::screenAt(wanted.topLeft());
    if (screen != nullptr && screen->availableGeometry().contains(wanted))
        window.move(wanted.topLeft());
}

void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kalvoro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVORO_VERSION));
}

}  // namespace

int main(int argc, char* argv[])
{
    // Before anything else: a radio a crashed run left keyed is released, and
    // from here on an ending signal releases ours first.
    TakeEndingSignals();
    const std::string releasedAtStart = radio::ReleaseLeftKeyed();
    // Read the command line and try the running copy before any window system
    // is needed: --help, --version and a hand-over work without a display.
    CommandLine commandLine;
    std::optional<instance::SingleInstance> single;
    bool handedOver = false;
    // Read once, installed in both application objects below.
    std::optional<Translations> translations;
    {
        QCoreApplication core(argc, argv);
        nameTheApplication();
        translations.emplace(QLocale::system(), ProgramTranslationsFolder());
        translations->install();
        if (!releasedAtStart.empty())
            std::fprintf(
                stderr, "kalvoro: %s\n",
                qPrintable(QCoreApplication::translate("Radio", "Released the radio a crashed run left keyed: %1")
                               .arg(QString::fromStdString(releasedAtStart))));
        commandLine = ParseCommandLine(QCoreApplication::arguments());
        if (commandLine.exitNow) {
            std::fputs(qPrintable(commandLine.output), commandLine.exitCode == 0 ? stdout : stderr);
            return commandLine.exitCode;
        }
        // Dialing without a window needs no display, no sound server for a
        // file, and no hand-over: it is this start's own job.
        if (commandLine.dial)
            return RunDialCommand(*commandLine.dial, commandLine.ptt);
        const std::string socketPath =
            instance::InstanceSocketPath(std::getenv("XDG_RUNTIME_DIR"), QDir::tempPath().toStdString());
        instance::Request request;
        if (commandLine.number)
            request = {instance::Request::Kind::Dial, *commandLine.number};
        if (!socketPath.empty()) {
            single.emplace(socketPath);
            const instance::SingleInstance::Role role = single->claim(request);
            // A script that started us must not take a lost number for a dialed one.
            if (role == instance::SingleInstance::Role::NotTaken) {
                std::fprintf(stderr, "kalvoro: %s\n",
                             qPrintable(QCoreApplication::translate(
                                 "CommandLine", "The running Kalvoro did not take the request; try again.")));
                return 1;
            }
            handedOver = role == instance::SingleInstance::Role::HandedOver;
        }
        if (handedOver && commandLine.numberError.isEmpty())
            return 0;
    }

    // The command line is ours alone (read above): the toolkit gets only the
    // program's name, so nothing given to Kalvoro becomes one of its options
    // (-stylesheet, -reverse, ...). Its settings stay in its environment
    // variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    nameTheApplication();
    // Under Wayland the window's app id is this name, so the shell pairs the
    // window with its menu entry and icon; X11 pairs them by StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral(KALVORO_APP_ID));
    translations->install();
    if (handedOver) {
        // The running window was raised; the reason it got no number is told here.
        ShowErrorBox(commandLine.numberError);
        return 0;
    }
    // The windows ask for "MS Sans Serif"; where it is missing, name the system's
    // sans font as its stand-in, which spares a fallback search for every control.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    // The settings as the file holds them; a file that cannot be used is told
    // once the window shows, and the defaults serve. --device wins for this run.
    const settings::SettingsFile settingsFile(settings::SettingsFilePath(phonebook::LocateMemoryFile()));
    const settings::SettingsRead settingsRead = settingsFile.load();
    const std::string device = commandLine.device.value_or(settingsRead.settings.sound.outputDevice);

    // The sound service starts shortly after the window is shown (or at the first tone,
    // should that come sooner); it opens the device on a thread of its own, so a
    // sound server that hangs never holds the window.
    std::optional<platform::SoundService> sound;
    auto openSound = [&sound, &device]() -> platform::SoundService& {
        if (!sound)
            sound.emplace(platform::SoundService::Timing::Ahead, platform::SoundService::ConsoleNotice::Print, device);
        return *sound;
    };
    // The radio, when this run keys one: keyed around every pass on a thread
    // of its own. Made before the window, so it outlives it: closing the
    // window mid-pass still releases the radio.
    std::unique_ptr<radio::Transmitter> transmitter;
    auto play = [&openSound, &transmitter](const std::string& path) {
        // A pass the time-out cut short sounds no more: the radio is released.
        if (transmitter && transmitter->timedOut())
            return;
        platform::SoundService& sound = openSound();
        sound.play(path);
        if (!transmitter)
            return;
        if (!sound.hasDevice())
            transmitter->releaseNow();
        else if (const auto heard = sound.lastToneHeardBy())
            transmitter->toneHeardUntil(*heard);
    };

    // The main window makes its Memory dialog, which makes its item editor, in
    // that order; all three live until the end.
    auto frmMain = std::make_unique<TfrmMain>(play);
    // A pass without sound output says so once, then dials silently; one
    // whose chosen device is missing says so once, and goes to the default.
    frmMain->setDialPassBegins([&openSound] {
        const std::string problem = openSound().beginPass();
        if (!problem.empty())
            ShowErrorBox(SoundProblemText(problem));
        if (const std::optional<std::string> missing = openSound().takeDeviceNotice())
            ShowErrorBox(DeviceMissingText(*missing, true));
    });
    // The dialog lists the devices off this thread; a choice stored with OK
    // is taken at once, without a restart.
    frmMain->setSettingsServices(
        settingsFile, [] { return platform::SoundService::ListDevices(std::chrono::milliseconds(2500)); },
        [&openSound](const settings::Settings& chosen) { openSound().setOutputDevice(chosen.sound.outputDevice); });

    if (commandLine.ptt && commandLine.ptt->method != radio::PttMethod::None) {
        std::string why;
        std::unique_ptr<radio::Keyer> keyer = radio::MakeKeyer(*commandLine.ptt, why);
        if (!keyer) {
            ShowErrorBox(QCoreApplication::translate("Radio", "The radio could not be keyed: %1")
                             .arg(QString::fromStdString(why)));
        } else {
            // While keyed, the title bar says so: no control of the window moves.
            QPointer<TfrmMain> window(frmMain.get());
            const QString title = frmMain->windowTitle();
            radio::Transmitter::Events events;
            events.keyedChanged = [window, title](bool keyed) {
                QMetaObject::invokeMethod(
                    qApp,
                    [window, title, keyed] {
                        if (window)
                            window->setWindowTitle(
                                keyed ? QCoreApplication::translate("Radio", "%1 (transmitting)").arg(title) : title);
                    },
                    Qt::QueuedConnection);
            };
            const int seconds = commandLine.ptt->timeOutS;
            events.timedOut = [seconds] {
                QMetaObject::invokeMethod(
                    qApp,
                    [seconds] {
                        ShowErrorBox(
                            QCoreApplication::translate("Radio", "Transmit time-out: the radio was released after %1 s")
                                .arg(seconds));
                    },
                    Qt::QueuedConnection);
            };
            transmitter = std::make_unique<radio::Transmitter>(std::move(keyer), *commandLine.ptt, std::move(events));
            radio::Transmitter* const tx = transmitter.get();
            SetReleaseOnSignal([tx] { tx->releaseForGood(); });
            frmMain->setDialTransmit(
                [tx, &openSound] {
                    // No output: nothing would be heard (the pass-begins notice
                    // says why). One still opening is waited for, drawing meanwhile.
                    platform::SoundService& sound = openSound();
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                    while (!sound.waitForDevice(std::chrono::milliseconds(10)) &&
                           std::chrono::steady_clock::now() < until)
                        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    if (!sound.hasDevice())
                        return false;
                    const std::string why =
                        tx->keyForPass([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
                    if (why.empty())
                        return true;
                    ShowErrorBox(QCoreApplication::translate("Radio", "The radio could not be keyed: %1")
                                     .arg(QString::fromStdString(why)));
                    return false;
                },
                [tx, &openSound] {
                    // By now the server has said where it read behind the
                    // last tone: its account replaces the estimates.
                    platform::SoundService* sound = &openSound();
                    if (const auto heard = sound->lastToneHeardBy())
                        tx->passEnded(*heard, [sound] { return sound->lastToneHeard(); });
                    else
                        tx->passEnded();
                });
        }
    }

    ExitAfterFirstPaint exitAfterPaint;
    if (qEnvironmentVariableIsSet("KALVORO_EXIT_AFTER_PAINT"))
        frmMain->installEventFilter(&exitAfterPaint);

    // From now on a second start hands its number to this window.
    instance::RequestReceiver receiver(*frmMain);
    if (single)
        single->listen([&receiver](const instance::Request& r) { receiver.receive(r); });

    if (commandLine.number)
        frmMain->setDisplayText(*commandLine.number);
    placeMainWindow(*frmMain);
    frmMain->show();
    if (!commandLine.numberError.isEmpty())
        QTimer::singleShot(0, &app, [&commandLine] { ShowErrorBox(commandLine.numberError); });
    if (settingsRead.problem)
        QTimer::singleShot(0, &app, [&settingsRead] { ShowErrorBox(MessageText(*settingsRead.problem)); });
    QTimer::singleShot(50, &app, [&openSound] { openSound(); });
    const int code = app.exec();
    // The socket goes with the application object it was made under.
    single.reset();
    frmMain.reset();
    SetReleaseOnSignal({});
    transmitter.reset();
    return code;
}
