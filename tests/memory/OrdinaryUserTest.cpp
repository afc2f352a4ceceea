// SPDX-License-Identifier: GPL-3.0-or-later
// What an ordinary user meets with the phone book on a POSIX system: an
// installed copy's shipped phone book, a folder they may not write, a file its
// owner made read-only. Each check runs in a child switched to that user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "phonebook/MemoryFileLocation.h"
#include "phonebook/PhoneBook.h"
#include "platform/UserDataDir.h"
#include "platform/UserMessage.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

using namespace phonebook;

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    return phonebook::PhoneBook({path, {}});
}

// A copy in a folder the ordinary user may not write (an installed copy, a
// read-only stick): the phone book is their own, seeded from the one beside
// the program, which stays as it was. The first store says where it now lives;
// later ones say nothing.
TEST(MemoryFileLocation, OrdinaryUserOfAnUnwritableCopyGetsTheirOwnFileAndIsToldOnce)
{
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string programDir = root.file("program") + "/";
    const std::string home = root.file("home");
    ASSERT_EQ(::mkdir(programDir.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), testsupport::OrdinaryUid(), testsupport::OrdinaryGid()), 0);
    const std::string shipped = programDir + "Kalvoro.mem";
    const std::string shippedBytes = "[Memory]\r\nOffice=100\r\n";
    WriteBytes(shipped, shippedBytes);
    ASSERT_EQ(::chmod(shipped.c_str(), 0644), 0);

    const std::string failure = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        const bool writable = ::access(programDir.c_str(), W_OK) == 0;
        if (writable)
            return "the program folder is writable for an ordinary user";
        const MemoryFileLocation where = ChooseMemoryFile(programDir, writable, false, platform::UserDataDir());
        if (where.path != home + "/data/kalvoro/Kalvoro.mem")
            return "wrong path " + where.path;
        PhoneBook book(where);
        // Before the first store the shipped entries are read.
        if (book.names().size() != 1 || book.names()[0].shown != "Office")
            return "the shipped phone book was not read";
        const auto told = book.store({}, "Anna", "456");
        if (told != platform::UserMessage{platform::MessageId::PhoneBookMovedTo, {where.path}})
            return "the first store said " + (told ? platform::Describe(*told) : std::string("nothing"));
        if (const auto again = book.store({}, "Karel", "789"))
            return "a later store said " + platform::Describe(*again);
        struct stat st {};
        if (::stat((home + "/data/kalvoro").c_str(), &st) != 0 || (st.st_mode & 0777) != 0700)
            return "the user's folder is missing or not private";
        if (Book(where.path).LookUpNumber("Office") != "100" || Book(where.path).LookUpNumber("Anna") != "456")
            return "the user's file lacks the shipped or the new entry";
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(shipped), shippedBytes);
}

// A folder for the user's data that cannot be made gives the error with its path.
TEST(MemoryFileLocation, AUserFolderThatCannotBeMadeIsReported)
{
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string blocked = root.file("blocked");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0555), 0);
    const std::string failure = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        PhoneBook book({blocked + "/kalvoro/Kalvoro.mem", root.file("none/Kalvoro.mem")});
        try {
            book.store({}, "Anna", "1");
        } catch (const std::runtime_error& e) {
            return e.what() == "UnableToWriteTo " + blocked + "/kalvoro" ? "" : std::string("said: ") + e.what();
        }
        return "the store succeeded";
    });
    EXPECT_EQ(failure, "");
}

// A memory file its owner made read-only is not replaced, even in a writable folder.
TEST(ReadOnlyFile, IsNotReplacedForAnOrdinaryUser)
{
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string folder = root.file("mine");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), testsupport::OrdinaryUid(), testsupport::OrdinaryGid()), 0);
    const std::string path = folder + "/Kalvoro.mem";
    const std::string before = "[Memory]\r\nPetr=123\r\n";
    WriteBytes(path, before);
    ASSERT_EQ(::chown(path.c_str(), testsupport::OrdinaryUid(), testsupport::OrdinaryGid()), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string failure = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        for (const auto& [what, change] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
                 {"store", [&] { Book(path).StoreEntry("Anna", "456"); }},
                 {"delete",
                  [&] {
                      PhoneBook({path, {}}).remove({"Petr", "Petr"});
                  }},
             }) {
            try {
                change();
                return std::string("the ") + what + " succeeded";
            } catch (const std::runtime_error& e) {
                if (e.what() != "UnableToWriteTo " + path)
                    return std::string("the ") + what + " said: " + e.what();
            }
        }
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(path), before);
}

// Deleting from an installed copy's shipped phone book makes the user's own
// file without that entry; the shipped file stays as it was.
TEST(MemoryFileLocation, DeleteFromAShippedPhoneBookMakesTheUsersOwn)
{
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string programDir = root.file("program");
    const std::string home = root.file("home");
    ASSERT_EQ(::mkdir(programDir.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), testsupport::OrdinaryUid(), testsupport::OrdinaryGid()), 0);
    const std::string shipped = programDir + "/Kalvoro.mem";
    const std::string shippedBytes = "[Memory]\r\nOffice=100\r\nHelp=200\r\n";
    WriteBytes(shipped, shippedBytes);
    ASSERT_EQ(::chmod(shipped.c_str(), 0644), 0);
    const std::string own = home + "/kalvoro/Kalvoro.mem";
    const std::string failure = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        PhoneBook book({own, shipped});
        if (!book.remove({"Office", "Office"}))
            return "the shipped entry was not found";
        if (book.remove({"Nobody", "Nobody"}))
            return "a missing name was said to be removed";
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadBytes(own), "[Memory]\r\nHelp=200\r\n");
    EXPECT_EQ(ReadBytes(shipped), shippedBytes);
}

}  // namespace
