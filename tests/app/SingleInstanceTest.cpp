// SPDX-License-Identifier: GPL-3.0-or-later
// One window per user: which start serves, where its socket lives, what it
// lets through, a stale socket file, and who may talk to it.
#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/SingleInstance.h"

namespace {

using instance::HandOver;
using instance::Request;
using instance::SingleInstance;
using Kind = instance::Request::Kind;
using Role = SingleInstance::Role;
using namespace std::chrono_literals;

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

    // Sends raw bytes as an outside program could, gives the server its turn
    // while the connection is open, then closes. What the server answered.
    QByteArray sendRaw(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path);
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        // Until the server closed the connection, or cut off after its wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 10000));
        return socket.readAll();
    }

    // Runs f (which blocks) beside the event loop the serving copy needs.
    template <class F>
    static auto besideTheLoop(F f)
    {
        std::atomic<bool> done{false};
        decltype(f()) result{};
        std::thread client([&] {
            result = f();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
        client.join();
        return result;
    }

    HandOver handOver(const Request& request)
    {
        return besideTheLoop([&] { return instance::HandToRunningCopy(path, request); });
    }

    // This test's copy takes the lock and listens.
    bool serve()
    {
        server.emplace(path.toStdString());
        return server->claim(Request{}, 0ms) == Role::Serves &&
               server->listen([this](const Request& r) { received.push_back(r); });
    }

    QTemporaryDir dir_;
    QString path;
    std::vector<Request> received;
    std::optional<SingleInstance> server;
};

TEST_F(InstanceServerTest, ASecondStartHandsItsRequestOver)
{
    EXPECT_EQ(handOver(Request{Kind::Dial, "1"}), HandOver::NoCopy);  // nobody listens yet
    ASSERT_TRUE(serve());
    EXPECT_EQ(Mode(path.toStdString()), "448");  // 0700: this user only
    EXPECT_EQ(handOver(Request{Kind::Dial, "5550123"}), HandOver::Taken);
    EXPECT_EQ(handOver(Request{}), HandOver::Taken);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 2000));
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "5550123"}, Request{}}));
}

TEST_F(InstanceServerTest, AnythingButAShortWellFormedLineIsDropped)
{
    ASSERT_TRUE(serve());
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
        EXPECT_EQ(sendRaw(bytes), QByteArray()) << "nothing dropped is acknowledged";
    // Only what follows the junk gets through, so the server is still answering.
    EXPECT_EQ(sendRaw("dial " + QByteArray(1024, '2') + "\ndial 3\n"), QByteArray("\x06"));
    QTest::qWait(100);
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, std::string(1024, '2')}}));
}

TEST_F(InstanceServerTest, ASilentSenderIsCutOffAndOthersStillGetThrough)
{
    ASSERT_TRUE(serve());
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(2000));
    silent.write("dial 1");
    silent.flush();
    EXPECT_EQ(handOver(Request{Kind::Dial, "42"}), HandOver::Taken);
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

    EXPECT_EQ(handOver(Request{}), HandOver::NoCopy);
    ASSERT_TRUE(serve());
    EXPECT_EQ(handOver(Request{Kind::Dial, "7"}), HandOver::Taken);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
}

// Starts made together race for the lock beside the socket: one serves, the
// others hand their requests to it, whenever it gets round to listening.
TEST_F(InstanceServerTest, OneStartServesTheOthersHandOver)
{
    server.emplace(path.toStdString());
    ASSERT_EQ(server->claim(Request{}, 0ms), Role::Serves);
    ASSERT_EQ(server->claim(Request{}, 0ms), Role::Serves) << "asking again changes nothing";

    // A later start waits while the winner has not listened yet.
    std::atomic<bool> started{false};
    std::optional<Role> later;
    std::thread second([&] {
        SingleInstance copy(path.toStdString());
        started = true;
        later = copy.claim(Request{Kind::Dial, "12"}, 10s);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    QTest::qWait(200);
    ASSERT_TRUE(server->listen([this](const Request& r) { received.push_back(r); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 10000));
    second.join();
    EXPECT_EQ(later, Role::HandedOver);
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "12"}}));
}

// A start made while the serving copy was still making its window: its line
// waited in the socket, and its acknowledgement with it.
TEST_F(InstanceServerTest, ARequestMadeBeforeTheWindowExistsIsNotLost)
{
    server.emplace(path.toStdString());
    ASSERT_EQ(server->claim(Request{}, 0ms), Role::Serves);
    EXPECT_EQ(Mode(path.toStdString()), "448");  // 0700: this user only
    std::atomic<bool> sent{false};
    std::optional<HandOver> result;
    std::thread start([&] {
        sent = true;
        result = instance::HandToRunningCopy(path, Request{Kind::Dial, "55"}, 10s);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.load(); }, 2000));
    QTest::qWait(300);
    ASSERT_TRUE(server->listen([this](const Request& r) { received.push_back(r); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    start.join();
    EXPECT_EQ(result, HandOver::Taken);
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "55"}}));
}

// A start that gave up waiting is not acted on: it has told its user that
// its request failed, and may have tried again.
TEST_F(InstanceServerTest, ARequestWhoseSenderGaveUpIsNotCarriedOut)
{
    server.emplace(path.toStdString());
    ASSERT_EQ(server->claim(Request{}, 0ms), Role::Serves);
    EXPECT_EQ(instance::HandToRunningCopy(path, Request{Kind::Dial, "66"}, 100ms), HandOver::NotTaken);
    ASSERT_TRUE(server->listen([this](const Request& r) { received.push_back(r); }));
    EXPECT_EQ(handOver(Request{Kind::Dial, "77"}), HandOver::Taken);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "77"}}));
}

// Connections held open without a word fill the copy's slots for a while:
// a start made meanwhile either gets through once they are dropped, or
// learns that its request was not taken. Never is it lost silently.
TEST_F(InstanceServerTest, HeldIdleConnectionsDoNotLoseAHandOver)
{
    ASSERT_TRUE(serve());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 30; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    // The copy has met them all before the start comes.
    QTest::qWait(200);
    const Role role = besideTheLoop([&] {
        SingleInstance copy(path.toStdString());
        return copy.claim(Request{Kind::Dial, "5550123"}, 10s);
    });
    if (role == Role::HandedOver) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
        EXPECT_EQ(received, (std::vector<Request>{Request{Kind::Dial, "5550123"}}));
    } else {
        EXPECT_EQ(role, Role::NotTaken);
        QTest::qWait(200);
        EXPECT_TRUE(received.empty());
    }
}

// A copy that takes connections but never answers: the start learns it
// failed, and does not run a window of its own beside it.
TEST_F(InstanceServerTest, ACopyThatNeverAnswersIsReportedAsNotTaking)
{
    const std::string lockPath = path.toStdString() + ".lock";
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray file = path.toLocal8Bit();
    std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);

    EXPECT_EQ(instance::HandToRunningCopy(path, Request{Kind::Dial, "1"}, 200ms), HandOver::NotTaken);
    SingleInstance copy(path.toStdString());
    EXPECT_EQ(copy.claim(Request{Kind::Dial, "1"}, 300ms), Role::NotTaken);
    ::close(listener);
    ::close(holder);
}

// A lock held with no socket beside it (its holder hangs before it can open
// one): the others wait for a while, then run on their own.
TEST_F(InstanceServerTest, ALockHolderWithoutASocketLeavesTheOthersAlone)
{
    const std::string lockPath = path.toStdString() + ".lock";
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    SingleInstance copy(path.toStdString());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(copy.claim(Request{}, 300ms), Role::Alone);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 300ms);
    EXPECT_FALSE(copy.listen([](const Request&) {})) << "only the lock's holder listens";
    EXPECT_EQ(Mode(path.toStdString()), "missing") << "nor touches the socket";
    ::close(holder);
}

TEST_F(InstanceServerTest, TheLockIsFreeAgainWhenItsHolderEnds)
{
    std::optional<SingleInstance> first(std::in_place, path.toStdString());
    ASSERT_EQ(first->claim(Request{}, 0ms), Role::Serves);
    ASSERT_TRUE(first->listen([](const Request&) {}));
    first.reset();
    EXPECT_TRUE(serve());
    EXPECT_EQ(handOver(Request{Kind::Dial, "9"}), HandOver::Taken);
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
