// SPDX-License-Identifier: GPL-3.0-or-later
// What another user can do to a store: plant links where root, using that
// user's folder, would follow them, and hold locks on a folder or file they
// can open. Root runs the stores of the first kind; the rest run in children
// switched to ordinary users, with a watchdog so a store that hangs fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "platform/FileLayer.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::OrdinaryGid;
using testsupport::OrdinaryUid;
using testsupport::SecondGid;
using testsupport::SecondUid;

// What a store said: empty when it went through.
std::string StoreError(const phonebook::PhoneBook& book)
{
    try {
        book.store({}, "Anna", "456");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// What listing the names said: empty when it went through.
std::string ListError(const phonebook::PhoneBook& book)
{
    try {
        book.names();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string MakeFolder(const std::string& path, mode_t mode, uid_t uid, gid_t gid)
{
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0 || ::chown(path.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot make " + path);
    return path;
}

// A link as `uid` would have made it.
void Link(const std::string& target, const std::string& path, uid_t uid, gid_t gid)
{
    if (::symlink(target.c_str(), path.c_str()) != 0 || ::lchown(path.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot link " + path);
}

// A root-owned file or folder as a test compares it before and after: its
// kind, permissions and owner, and its bytes or the names in it.
std::string Snap(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    std::string s = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":";
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : FilesIn(path))
            s += " " + name;
    } else {
        s += " " + ReadBytes(path).value_or("unreadable");
    }
    return s;
}

// Root running with an ordinary user's HOME or XDG_DATA_HOME (sudo -E) uses
// that user's data folder; a link the user planted there, to a file or a
// folder of root's, is not followed: root writes nothing outside the user's
// own files, whether the phone book is the user's own copy of an installed
// one or a portable copy's. Each planted link is a row.
TEST(OtherUsers, RootDoesNotFollowAUsersLinks)
{
    if (!testsupport::CanSwitchUsers())
        GTEST_SKIP() << "needs root";
    struct Row {
        const char* what;
        const char* link;    // in the user's data folder, "home/data"
        const char* target;  // in root's folder, "etc"
    };
    const Row rows[] = {
        {"the phone book linked to a root-owned file", "kalvoro/Kalvoro.mem", "etc/victim"},
        {"the phone book linked to a new file in a root-owned folder", "kalvoro/Kalvoro.mem", "etc/new.mem"},
        {"the user's kalvoro folder linked to a root-owned folder", "kalvoro", "etc"},
        {"the user's data folder linked to a root-owned folder", "data", "etc"},
    };
    for (const Row& row : rows) {
        for (const bool installed : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (installed ? ", an installed copy" : ", a portable copy"));
            TempDir dir;
            ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            const std::string etc = MakeFolder(dir.file("etc"), 0755, 0, 0);
            WriteBytes(etc + "/victim", "root:secret:1\n");
            ASSERT_EQ(::chmod((etc + "/victim").c_str(), 0640), 0);
            const std::string home = MakeFolder(dir.file("home"), 0755, OrdinaryUid(), OrdinaryGid());
            const std::string linkPath = home + "/" + row.link;
            if (std::string(row.link) != "data") {
                MakeFolder(home + "/data", 0700, OrdinaryUid(), OrdinaryGid());
                if (std::string(row.link) != "kalvoro")
                    MakeFolder(home + "/data/kalvoro", 0700, OrdinaryUid(), OrdinaryGid());
                Link(dir.file(row.target), home + "/data/" + row.link, OrdinaryUid(), OrdinaryGid());
            } else {
                Link(dir.file(row.target), home + "/data", OrdinaryUid(), OrdinaryGid());
            }
            const std::string program = MakeFolder(dir.file("program"), 0755, 0, 0);
            WriteBytes(program + "/Kalvoro.mem", "[Memory]\r\nOffice=100\r\n");
            const std::string etcBefore = Snap(etc);
            const std::string victimBefore = Snap(etc + "/victim");

            const std::string path = home + "/data/kalvoro/Kalvoro.mem";
            const phonebook::PhoneBook book({path, installed ? program + "/Kalvoro.mem" : std::string()});
            const std::string failure = testsupport::RunAsUser(
                0, 0, [&]() -> std::string { return StoreError(book).empty() ? "the store went through" : ""; });
            EXPECT_EQ(failure, "");
            EXPECT_EQ(Snap(etc + "/victim"), victimBefore) << "root's file was changed";
            EXPECT_EQ(Snap(etc), etcBefore) << "root's folder was changed";
        }
    }
}

// The link is not followed for reading either, and the user is told why.
TEST(OtherUsers, RootIsToldOfALinkItDoesNotFollow)
{
    if (!testsupport::CanSwitchUsers())
        GTEST_SKIP() << "needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    WriteBytes(dir.file("victim"), "[Memory]\r\nroot=1\r\n");
    const std::string data = MakeFolder(dir.file("data"), 0700, OrdinaryUid(), OrdinaryGid());
    const std::string path = data + "/Kalvoro.mem";
    Link(dir.file("victim"), path, OrdinaryUid(), OrdinaryGid());
    const phonebook::PhoneBook book({path, {}});
    EXPECT_EQ(ListError(book), "LinkNotFollowed " + path);
    EXPECT_EQ(StoreError(book), "LinkNotFollowed " + path);
    EXPECT_EQ(ReadBytes(dir.file("victim")), "[Memory]\r\nroot=1\r\n");
}

// An ordinary user's links: their own link to their own file or folder works
// as before; a link of theirs to another user's file, and another user's link
// to a file of theirs (planted in a shared folder), are not followed.
TEST(OtherUsers, OnlyAUsersOwnLinksToTheirOwnFilesAreFollowed)
{
    if (!testsupport::CanSwitchUsers())
        GTEST_SKIP() << "needs root";
    struct Row {
        const char* what;
        const char* linkOwner;  // "me" or "other"
        const char* target;     // below the test folder
        bool followed;
    };
    const Row rows[] = {
        {"my link to my file", "me", "mine/real.mem", true},
        {"my link to my folder", "me", "mine/books", true},
        {"my link to another user's file", "me", "theirs/real.mem", false},
        {"another user's link to my file", "other", "mine/real.mem", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string mine = MakeFolder(dir.file("mine"), 0755, OrdinaryUid(), OrdinaryGid());
        const std::string theirs = MakeFolder(dir.file("theirs"), 0755, SecondUid(), SecondGid());
        MakeFolder(mine + "/books", 0755, OrdinaryUid(), OrdinaryGid());
        // A shared folder anyone may add to, as /tmp.
        const std::string shared = MakeFolder(dir.file("shared"), 01777, 0, 0);
        for (const auto& [folder, uid, gid] :
             {std::tuple{mine, OrdinaryUid(), OrdinaryGid()}, std::tuple{theirs, SecondUid(), SecondGid()}}) {
            WriteBytes(folder + "/real.mem", "[Memory]\r\nPetr=123\r\n");
            ASSERT_EQ(::chown((folder + "/real.mem").c_str(), uid, gid), 0);
            ASSERT_EQ(::chmod((folder + "/real.mem").c_str(), 0666), 0);
        }
        const bool toFolder = std::string(row.target) == "mine/books";
        const bool mineLink = std::string(row.linkOwner) == "me";
        const std::string link = (mineLink ? mine : shared) + (toFolder ? "/linked" : "/Kalvoro.mem");
        Link(dir.file(row.target), link, mineLink ? OrdinaryUid() : SecondUid(),
             mineLink ? OrdinaryGid() : SecondGid());
        const std::string path = toFolder ? link + "/Kalvoro.mem" : link;
        const std::string target = toFolder ? dir.file(row.target) + "/Kalvoro.mem" : dir.file(row.target);
        const std::optional<std::string> before = ReadBytes(target);

        const std::string failure = testsupport::RunAsOrdinaryUser([&]() -> std::string {
            const std::string said = StoreError(phonebook::PhoneBook({path, {}}));
            if (row.followed)
                return said.empty() ? "" : "the store said: " + said;
            return said == "LinkNotFollowed " + path ? "" : "the store said: '" + said + "'";
        });
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
        if (row.followed)
            EXPECT_EQ(ReadBytes(target),
                      (toFolder ? "[Memory]\r\n" : "[Memory]\r\nPetr=123\r\n") + std::string("Anna=456\r\n"));
        else
            EXPECT_EQ(ReadBytes(target), before);
    }
}

// A portable copy in a folder others may enter: another user who opens the
// folder and the phone book and locks both cannot hold up the owner's store.
TEST(OtherUsers, AnotherUsersLockDoesNotHoldUpAStore)
{
    if (!testsupport::CanSwitchUsers())
        GTEST_SKIP() << "needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = MakeFolder(dir.file("portable"), 0755, OrdinaryUid(), OrdinaryGid());
    const std::string path = folder + "/Kalvoro.mem";
    WriteBytes(path, "[Memory]\r\nPetr=123\r\n");
    ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const testsupport::HeldLocks held(SecondUid(), SecondGid(), {folder, path});
    ASSERT_EQ(held.failure(), "");

    const std::string failure = testsupport::RunAsUser(
        OrdinaryUid(), OrdinaryGid(),
        [&]() -> std::string {
            const std::string said = StoreError(phonebook::PhoneBook({path, {}}));
            return said.empty() ? "" : "the store said: " + said;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123\r\nAnna=456\r\n");
}

// The lock is held by a process of the user's own that does not let go (a
// hung copy): a store gives up after a few seconds, says so and changes
// nothing.
TEST(OtherUsers, AStoreThatCannotHaveTheLockSaysSo)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = MakeFolder(dir.file("mine"), 0755, OrdinaryUid(), OrdinaryGid());
    const std::string path = folder + "/Kalvoro.mem";
    const std::string before = "[Memory]\r\nPetr=123\r\n";
    WriteBytes(path, before);
    ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);

    const std::string failure = testsupport::RunAsUser(
        OrdinaryUid(), OrdinaryGid(),
        [&]() -> std::string {
            int ready[2];
            if (::pipe(ready) != 0)
                return "pipe failed";
            const pid_t holder = ::fork();
            if (holder == 0) {
                const platform::FileUpdate update(path);
                const char byte = update.locked() ? '+' : '-';
                if (::write(ready[1], &byte, 1) != 1) {}
                for (;;)
                    ::pause();
            }
            char byte = 0;
            const bool held = ::read(ready[0], &byte, 1) == 1 && byte == '+';
            std::string result = held ? "" : "the holder could not take the lock";
            if (held) {
                const std::string said = StoreError(phonebook::PhoneBook({path, {}}));
                if (said != "PhoneBookBusy " + path)
                    result = "the store said: '" + said + "'";
            }
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
            return result;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
