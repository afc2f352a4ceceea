// The program's entry: the application object and its title, the one sound
// service, the three windows, and the message loop until the dialer closes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

#include "forms/Forms.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMain.h"
#include "forms/UfrmMem.h"
#include "platform/SoundService.h"

namespace {

// For the start-up benchmark only: once the dialer has painted itself, say so
// on stdout and end, so start-up time and memory can be measured from outside.
class ExitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued, so the painted frame is flushed to the screen first.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

// The window's saved place, unless that would put it (partly) off every screen.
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

    // The sound device opens shortly after the window is shown (or at the first tone,
    // should that come sooner), so opening it never delays the window.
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
