// The program's entry: the application object and its title, the one sound
// service, the three windows, and the message loop until the dialer closes.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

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

    platform::SoundService sound;
    auto play = [&sound](const std::string& path) { sound.play(path); };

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
    const int code = app.exec();

    frmEdit = nullptr;
    edit.reset();
    frmMem = nullptr;
    mem.reset();
    frmMain = nullptr;
    mainWindow.reset();
    return code;
}
