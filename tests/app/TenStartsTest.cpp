// SPDX-License-Identifier: GPL-3.0-or-later
// Ten starts of the installed program at the same moment, as when several
// tel: links are opened together: one window comes up and serves them all.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QProcessEnvironment Environment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A session of the test's own: its socket folder, no display, no sound device.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.remove(QStringLiteral("KALVORO_EXIT_AFTER_PAINT"));
    return env;
}

std::unique_ptr<QProcess> Start(const QProcessEnvironment& env, const QString& number)
{
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(env);
    copy->setProcessChannelMode(QProcess::ForwardedChannels);
    copy->start(QStringLiteral(KALVORO_PROGRAM), {number});
    return copy;
}

TEST(TenStarts, OneWindowServesThemAll)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), 0700), 0);
    const QProcessEnvironment env = Environment(runtime.path());

    std::vector<std::unique_ptr<QProcess>> copies;
    for (int n = 1; n <= 10; ++n)
        copies.push_back(Start(env, QString::number(n)));
    for (const auto& copy : copies)
        ASSERT_TRUE(copy->waitForStarted(10000)) << copy->errorString().toStdString();

    const auto ended = [&] {
        return std::count_if(copies.begin(), copies.end(),
                             [](const auto& copy) { return copy->state() == QProcess::NotRunning; });
    };
    // The nine that handed over end by themselves; a second window would stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended() >= 9; }, 120000));
    QTest::qWait(1000);
    EXPECT_EQ(ended(), 9);
    QProcess* window = nullptr;
    for (const auto& copy : copies) {
        if (copy->state() != QProcess::NotRunning) {
            window = copy.get();
            continue;
        }
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy->exitCode(), 0);
    }
    ASSERT_NE(window, nullptr);

    // The copy that stayed is the one that serves: a later start hands over and ends.
    const auto later = Start(env, QStringLiteral("5550123"));
    EXPECT_TRUE(later->waitForFinished(60000));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(window->state(), QProcess::Running);

    window->terminate();
    EXPECT_TRUE(window->waitForFinished(30000));
}

}  // namespace
