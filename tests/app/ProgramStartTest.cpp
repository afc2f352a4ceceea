// SPDX-License-Identifier: GPL-3.0-or-later
// Starts of the real program that must not mislead: a request the running
// copy did not take is reported as failed, and nothing on the command line
// reaches the toolkit as one of its options.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

QProcessEnvironment Environment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.remove(QStringLiteral("KALVORO_EXIT_AFTER_PAINT"));
    return env;
}

// A copy that holds the lock and takes connections but never reads them, as
// one whose window hangs.
TEST(ProgramStart, ARequestTheRunningCopyDidNotTakeFailsTheStart)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), 0700), 0);
    const QByteArray socketPath = runtime.filePath(QStringLiteral("kalvoro.socket")).toLocal8Bit();
    const int holder = ::open((socketPath + ".lock").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 64), 0);

    QProcess start;
    start.setProcessEnvironment(Environment(runtime.path()));
    start.start(QStringLiteral(KALVORO_PROGRAM), {QStringLiteral("5550123")});
    ASSERT_TRUE(start.waitForStarted(10000)) << start.errorString().toStdString();
    const bool ended = start.waitForFinished(120000);
    if (!ended) {
        start.kill();
        start.waitForFinished(10000);
    }
    EXPECT_TRUE(ended) << "the start neither handed over nor gave up";
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(start.exitCode(), 0);
    EXPECT_TRUE(start.readAllStandardError().contains("did not take the request"));
    ::close(listener);
    ::close(holder);
}

// The program run on the minimal platform, which writes each frame it shows
// into its working folder, until its window has painted itself once. The
// main window's last frame.
std::optional<QImage> MainWindowFrame(const QStringList& arguments)
{
    QTemporaryDir runtime;
    QTemporaryDir frames;
    if (!runtime.isValid() || !frames.isValid() || ::chmod(runtime.path().toLocal8Bit().constData(), 0700) != 0)
        return std::nullopt;
    QProcessEnvironment env = Environment(runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:enable_fonts"));
    env.insert(QStringLiteral("QT_DEBUG_BACKINGSTORE"), QStringLiteral("1"));
    env.insert(QStringLiteral("KALVORO_EXIT_AFTER_PAINT"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(frames.path());
    program.start(QStringLiteral(KALVORO_PROGRAM), arguments);
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished(10000);
        ADD_FAILURE() << "the program did not end after painting";
        return std::nullopt;
    }
    // The main window is the widest of the windows shown (an error box is narrower).
    std::optional<QImage> frame;
    const QStringList files = QDir(frames.path()).entryList({QStringLiteral("output*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QImage image(frames.filePath(file));
        if (!image.isNull() && (!frame || image.width() >= frame->width()))
            frame = image.convertToFormat(QImage::Format_RGB32);
    }
    return frame;
}

// What follows "--" is the program's own argument (here a number that is not
// one); Qt must not read it as -reverse or -stylesheet. Each run is held
// against one whose argument Qt does not know, which takes the same road.
TEST(ProgramStart, ToolkitOptionsOnTheCommandLineChangeNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString styleSheet = dir.filePath(QStringLiteral("loud.qss"));
    QFile file(styleSheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("* { background: rgb(255, 0, 255); color: rgb(0, 255, 0); }\n");
    file.close();

    const std::optional<QImage> plain = MainWindowFrame({QStringLiteral("--"), QStringLiteral("-xreverse")});
    ASSERT_TRUE(plain.has_value()) << "no frame written: is the minimal platform there?";
    struct Case {
        const char* what;
        QStringList arguments;
    };
    const Case cases[] = {
        {"-reverse", {QStringLiteral("--"), QStringLiteral("-reverse")}},
        {"-stylesheet=", {QStringLiteral("--"), QStringLiteral("-stylesheet=") + styleSheet}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QImage> frame = MainWindowFrame(c.arguments);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(*frame == *plain) << "the window looks different: the option reached the toolkit";
    }
}

}  // namespace
