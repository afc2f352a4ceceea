// The program's entry: the application object and its title, the one sound
// service, the three windows, and the message loop until the dialer closes.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <optional>

#include "app/ExitAfterFirstPaint.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMain.h"
#include "forms/UfrmMem.h"
#include "platform/SoundService.h"

namespace {

// The window's fixed place on the screen, unless that would put it (partly) off every screen.
void placeMainWindow(QWidget& window)
{
    const QRect wanted(QPoint(254, 438), window.frameGeometry().size());
    QScreen* screen = QGuiApplication::screenAt(wanted.topLeft());
    if (screen != nullptr && screen->availableGeometry().contains(wanted))
        window.move(wanted.topLeft());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvoro"));
    // The windows ask for "MS Sans Serif"; where it is missing, name the system's
    // sans font as its stand-in, which spares a fallback search for every control.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    // The sound service starts shortly after the window is shown (or at the first tone,
    // should that come sooner); it opens the device on a thread of its own, so a
    // sound server that hangs never holds the window.
    std::optional<platform::SoundService> sound;
    auto openSound = [&sound]() -> platform::SoundService& {
        if (!sound)
            sound.emplace();
        return *sound;
    };
    auto play = [&openSound](const std::string& path) { openSound().play(path); };

    // Created in this order and freed in the reverse order at the end.
    auto mainWindow = std::make_unique<TfrmMain>(play);
    frmMain = mainWindow.get();
    // A pass without sound output says so once, then dials silently.
    frmMain->dialSequence().setPassBegins([&openSound] {
        const std::string problem = openSound().beginPass();
        if (!problem.empty())
            ShowErrorBox(QString::fromStdString(problem));
    });
    auto mem = std::make_unique<TfrmMem>(mainWindow.get());
    frmMem = mem.get();
    frmMem->setMainWindow(frmMain);
    auto edit = std::make_unique<TfrmEdit>(mainWindow.get());
    frmEdit = edit.get();

    ExitAfterFirstPaint exitAfterPaint;
    if (qEnvironmentVariableIsSet("KALVORO_EXIT_AFTER_PAINT"))
        frmMain->installEventFilter(&exitAfterPaint);

    placeMainWindow(*frmMain);
    frmMain->show();
    QTimer::singleShot(50, &app, [&openSound] { openSound(); });
    const int code = app.exec();

    frmEdit = nullptr;
    edit.reset();
    frmMem = nullptr;
    mem.reset();
    frmMain = nullptr;
    mainWindow.reset();
    return code;
}
