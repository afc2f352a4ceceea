// SPDX-License-Identifier: GPL-3.0-or-later
// The single-window socket: where it lives, what it lets through, a stale
// socket file, and who may talk to it.
#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/InstanceClient.h"
#include "app/InstanceServer.h"
#include "app/InstanceSocketPath.h"
#include "app/PeerCredentials.h"

namespace {

using instance::Request;
using Kind = instance::Request::Kind;

std::string Mode(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    return std::to_string(info.st_mode & 0777);
}

TEST(InstanceSocketPath, OnlyInAFolderNobodyElseCanEnter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string runtime = root + "/runtime";
    const std::string openRuntime = root + "/open";
    const std::string temp = root + "/tmp";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(openRuntime.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(temp.c_str(), 0777), 0);
    const std::string link = root + "/link";
    ASSERT_EQ(::symlink(runtime.c_str(), link.c_str()), 0);
    const std::string fallback = temp + "/kalvoro-" + std::to_string(::getuid());

    EXPECT_EQ(instance::InstanceSocketPath(runtime.c_str(), temp), runtime + "/kalvoro.socket");
    // No usable runtime folder: a private folder of our own in the temporary folder.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir", openRuntime.c_str(),
                                 "/no/such/folder", link.c_str()}) {
        SCOPED_TRACE(unusable == nullptr ? "(unset)" : unusable);
        EXPECT_EQ(instance::InstanceSocketPath(unusable, temp), fallback + "/kalvoro.socket");
        EXPECT_EQ(Mode(fallback), "448");  // 0700
    }
    // A fallback folder that others may enter is not used, and not "repaired".
    ASSERT_EQ(::chmod(fallback.c_str(), 0755), 0);
    EXPECT_EQ(instance::InstanceSocketPath(nullptr, temp), "");
    EXPECT_EQ(Mode(fallback), "493");  // 0755
    EXPECT_EQ(instance::InstanceSocketPath(nullptr, ""), "");
}

// A server in a private folder of the test's own, and what it handed on.
class InstanceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path = dir_.filePath(QStringLiteral("kalvoro.socket"));
    }

    // Sends raw bytes as an outside program could, then closes.
    void sendRaw(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        // Give the server its turn while the connection is open.
        QTest::qWait(50);
        socket.abort();
    }

    // HandToRunningCopy blocks, so it runs beside the event loop the server needs.
    bool handOver(const Request& request)
    {
        std::atomic<bool> done{false};
        bool taken = false;
        std::thread client([&] {
            taken = instance::HandToRunningCopy(path, request);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        client.join();
        return taken;
    }

    QTemporaryDir dir_;
    QString path;
    std::vector<Request> received;
    instance::InstanceServer server{[this](const Request& r) { received.push_back(r); }};
};

TEST_F(InstanceServerTest, ASecondStartHandsItsRequestOver)
{
    EXPECT_FALSE(handOver(Request{Kind::Dial, "1"}));  // nobody listens yet
    ASSERT_TRUE(server.listen(path));
    EXPECT_EQ(Mode(path.toStdString()), "448");  // 0700: this user only
    EXPECT_TRUE(handOver(Request{Kind::Dial, "5550123"}));
    EXPECT_TRUE(handOver(Request{}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 2000));
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "5550123"}, Request{}}));
}

TEST_F(InstanceServerTest, AnythingButAShortWellFormedLineIsDropped)
{
    ASSERT_TRUE(server.listen(path));
    const QByteArray junk[] = {
        "dial 555-0123\n",
        "dial 12x\n",
        "DIAL 12\n",
        "exec /bin/sh\n",
        "dial 123",  // no end of line before the sender gave up
        QByteArray("dial 1\0"
                   "2\n",
                   9),
        "dial " + QByteArray(1025, '1') + "\n",
        "dial " + QByteArray(5000, '1'),
        QByteArray(100000, '\n'),  // an empty first line
    };
    for (const QByteArray& bytes : junk)
        sendRaw(bytes);
    // Only what follows the junk gets through, so the server is still answering.
    sendRaw("dial " + QByteArray(1024, '2') + "\ndial 3\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, std::string(1024, '2')}}));
}

TEST_F(InstanceServerTest, ASilentSenderIsCutOffAndOthersStillGetThrough)
{
    ASSERT_TRUE(server.listen(path));
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(2000));
    silent.write("dial 1");
    silent.flush();
    EXPECT_TRUE(handOver(Request{Kind::Dial, "42"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "42"}}));
}

TEST_F(InstanceServerTest, AStaleSocketFromAKilledCopyDoesNotStopANewStart)
{
    // What a killed copy leaves: a socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray file = path.toLocal8Bit();
    ASSERT_LT(size_t(file.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_NE(Mode(path.toStdString()), "missing");

    EXPECT_FALSE(handOver(Request{}));
    ASSERT_TRUE(server.listen(path));
    EXPECT_TRUE(handOver(Request{Kind::Dial, "7"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
}

TEST(PeerCredentials, TellsThisUserFromAnother)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(instance::PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(instance::PeerIsThisUser(-1));

    // Another user: only root can become one.
    if (::getuid() != 0)
        GTEST_SKIP() << "another user's connection needs root to set up";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const QByteArray file = dir.filePath(QStringLiteral("open.socket")).toLocal8Bit();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(file.constData(), 0777), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a threaded program.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        char byte = 0;
        static_cast<void>(::read(fd, &byte, 1));  // hold on until the parent has looked
        ::_exit(0);
    }
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(instance::PeerIsThisUser(accepted));
    ::close(accepted);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(listener);
}

}  // namespace
