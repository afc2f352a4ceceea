// SPDX-License-Identifier: GPL-3.0-or-later
// Things in the phone book's place that are not a phone book: a FIFO, a
// device reached through the user's own link, a file far too large. Each is
// refused with its reason at once, for listing and for storing, and is left
// as it was; a child with a watchdog runs each, so one that hangs fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "phonebook/PhoneBook.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::OrdinaryGid;
using testsupport::OrdinaryUid;

constexpr off_t kMiB = 1024 * 1024;
constexpr const char* kHeader = "[Memory]\r\nPetr=123\r\n";

// A file of `size` bytes that starts as a phone book; the rest is a hole, so
// making it costs no disk.
void MakeFileOfSize(const std::string& path, off_t size)
{
    WriteBytes(path, kHeader);
    if (::truncate(path.c_str(), size) != 0)
        throw std::runtime_error("cannot size " + path);
}

// What `step` said: empty when it went through.
std::string Said(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Lists, looks up and stores in the phone book at `path` as an ordinary user;
// each must say `expected` (empty: go through).
std::string CheckAsUser(const std::string& path, const std::string& expected)
{
    return testsupport::RunAsUser(
        OrdinaryUid(), OrdinaryGid(),
        [&]() -> std::string {
            const phonebook::PhoneBook book({path, {}});
            for (const auto& [what, step] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
                     {"list", [&] { book.names(); }},
                     {"look-up", [&] { book.LookUpNumber("Petr"); }},
                     {"store", [&] { book.store({}, "Anna", "456"); }},
                 }) {
                if (const std::string said = Said(step); said != expected)
                    return std::string("the ") + what + " said '" + said + "'";
            }
            return "";
        },
        std::chrono::seconds(60));
}

TEST(OddFiles, AreRefusedWithTheirReason)
{
    struct Row {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* message;
    };
    const Row rows[] = {
        {"a FIFO",
         [](const std::string& path) {
             if (::mkfifo(path.c_str(), 0644) != 0)
                 throw std::runtime_error("cannot make a FIFO");
         },
         "NotAPhoneBook"},
        {"the user's own link to /dev/zero",
         [](const std::string& path) {
             if (::symlink("/dev/zero", path.c_str()) != 0)
                 throw std::runtime_error("cannot link");
         },
         "NotAPhoneBook"},
        {"an 83 MB file", [](const std::string& path) { MakeFileOfSize(path, 83 * kMiB); }, "PhoneBookTooLarge"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string folder = dir.file("mine");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/Kalvoro.mem";
        row.make(path);
        ASSERT_EQ(::lchown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        ASSERT_EQ(::chown(folder.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        EXPECT_EQ(CheckAsUser(path, std::string(row.message) + " " + path), "");
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "it was replaced";
        EXPECT_EQ(after.st_size, before.st_size) << "it was changed";
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Kalvoro.mem"});
    }
}

// The bound is 4 MiB: a phone book of exactly that size is read and stored
// into; one byte more is refused.
TEST(OddFiles, TheSizeBoundIsFourMebibytes)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string path = dir.file("Kalvoro.mem");
    MakeFileOfSize(path, 4 * kMiB);
    ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), OrdinaryUid(), OrdinaryGid()), 0);
    EXPECT_EQ(testsupport::RunAsUser(OrdinaryUid(), OrdinaryGid(),
                                     [&]() -> std::string {
                                         const phonebook::PhoneBook book({path, {}});
                                         if (book.LookUpNumber("Petr") != "123")
                                             return "the entry was not read";
                                         return Said([&] { book.store({}, "Anna", "456"); });
                                     }),
              "");
    ASSERT_EQ(::truncate(path.c_str(), 4 * kMiB + 1), 0);
    EXPECT_EQ(CheckAsUser(path, "PhoneBookTooLarge " + path), "");
}

}  // namespace
