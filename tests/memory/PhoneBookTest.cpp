// The phone book's rules, without any window: how stored bytes are shown, how
// typed text is stored in a file's own encoding, which file is used, and what
// an ordinary user of an installed copy gets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include "phonebook/MemoryFileLocation.h"
#include "phonebook/PhoneBook.h"
#include "phonebook/TextEncoding.h"
#include "platform/UserDataDir.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    return phonebook::PhoneBook({path, {}});
}

using namespace phonebook;

const std::string kSimon1250 = "\x8Aimon";      // "Šimon" in Windows-1250
const std::string kSimonUtf8 = "\xC5\xA0imon";  // "Šimon" in UTF-8
const std::string kZofieUtf8 = "\xC5\xBD"
                               "ofie";  // "Žofie"
const std::string kZofie1250 = "\x8E"
                               "ofie";
const std::string kRussianUtf8 = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // "Иван": not in Windows-1250

struct TextRow {
    const char* what;
    std::string bytes;
    bool validUtf8;
    std::string shown;
};

TEST(TextEncoding, BytesAreShownAsUtf8OrWindows1250)
{
    const TextRow rows[] = {
        {"ASCII", "Petr", true, "Petr"},
        {"UTF-8", kSimonUtf8, true, kSimonUtf8},
        {"Windows-1250", kSimon1250, false, kSimonUtf8},
        {"Windows-1250 Z caron", kZofie1250, false, kZofieUtf8},
        {"overlong form is not UTF-8", "\xC0\xAF", false, "\xC5\x94\xC5\xBB"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut sequence is not UTF-8", "ab\xC5", false, "ab\xC4\xB9"},
        {"byte undefined in the code page",
         "a\x98"
         "b",
         false,
         "a\xEF\xBF\xBD"
         "b"},
        {"empty", "", true, ""},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(IsValidUtf8(row.bytes), row.validUtf8);
        EXPECT_EQ(ShownText(row.bytes), row.shown);
    }
}

TEST(TextEncoding, TypedTextIsStoredInTheFilesEncodingOrRefused)
{
    EXPECT_EQ(DetectEncoding("[Memory]\r\nPetr=1\r\n"), Encoding::Utf8);
    EXPECT_EQ(DetectEncoding("[Memory]\r\n" + kSimonUtf8 + "=1\r\n"), Encoding::Utf8);
    EXPECT_EQ(DetectEncoding("[Memory]\r\n" + kSimon1250 + "=1\r\n"), Encoding::Windows1250);
    EXPECT_EQ(StoredBytes(kZofieUtf8, Encoding::Utf8), kZofieUtf8);
    EXPECT_EQ(StoredBytes(kZofieUtf8, Encoding::Windows1250), kZofie1250);
    EXPECT_EQ(StoredBytes(kRussianUtf8, Encoding::Utf8), kRussianUtf8);
    try {
        StoredBytes(kRussianUtf8, Encoding::Windows1250);
        ADD_FAILURE() << "a name Windows-1250 cannot hold was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The name cannot be written in this file's Windows-1250 encoding");
    }
}

class PhoneBookFile : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("Kalvoro.mem");
    PhoneBook book{{path, {}}};

    std::string storeError(const Entry& before, const std::string& name, const std::string& number)
    {
        try {
            book.store(before, name, number);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
};

// A name or number the user left as it was is stored as the bytes it came from;
// what the user typed goes in in the file's own encoding.
TEST_F(PhoneBookFile, EditKeepsUnchangedBytesAndWritesNewTextInTheFilesEncoding)
{
    WriteBytes(path, "[Memory]\r\n" + kSimon1250 + "=123456789012\r\n");
    const auto names = book.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].shown, kSimonUtf8);
    const Entry simon = book.entry(names[0]);
    EXPECT_EQ(simon.number.shown, "123456789012") << "a long number is read whole";

    // OK with nothing changed: the same entry, the number not cut.
    EXPECT_EQ(storeError(simon, kSimonUtf8, "123456789012"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n" + kSimon1250 + "=123456789012\r\n");

    // A typed change is stored as it stands; a new name in Windows-1250.
    EXPECT_EQ(storeError(simon, kSimonUtf8, "42"), "");
    EXPECT_EQ(storeError(simon, kZofieUtf8, "123456789012"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n" + kSimon1250 + "=42\r\n" + kZofie1250 + "=123456789012\r\n");

    // A name the file's encoding cannot hold is refused and nothing is written.
    const auto before = ReadBytes(path);
    EXPECT_EQ(storeError({}, kRussianUtf8, "1"), "The name cannot be written in this file's Windows-1250 encoding");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(PhoneBookFile, ANewFileIsUtf8)
{
    EXPECT_EQ(storeError({}, kZofieUtf8, "1"), "");
    EXPECT_EQ(storeError({}, kRussianUtf8, "2"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n" + kZofieUtf8 + "=1\r\n" + kRussianUtf8 + "=2\r\n");
    EXPECT_EQ(book.entry(book.names()[1]).number.bytes, "2");
}

struct ChoiceRow {
    const char* what;
    bool writable;
    bool installed;
    MemoryFileLocation expected;
};

TEST(MemoryFileLocation, BesideAWritablePortableProgramElseTheUsersOwn)
{
    const MemoryFileLocation users{"/home/u/.local/share/kalvoro/Kalvoro.mem", "/opt/k/Kalvoro.mem"};
    const ChoiceRow rows[] = {
        {"portable copy", true, false, {"/opt/k/Kalvoro.mem", ""}},
        {"portable copy on a read-only medium", false, false, users},
        {"installed copy, ordinary user", false, true, users},
        {"installed copy run by root", true, true, users},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.what);
        const MemoryFileLocation got =
            ChooseMemoryFile("/opt/k/", row.writable, row.installed, "/home/u/.local/share/kalvoro");
        EXPECT_EQ(got.path, row.expected.path);
        EXPECT_EQ(got.shippedPath, row.expected.shippedPath);
    }
}

// Restores an environment variable when the test ends.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(MemoryFileLocation, UserDataDirFollowsXdgDataHome)
{
    EnvVar home("HOME", "/home/u");
    const std::pair<const char*, std::string> rows[] = {
        {"/data", "/data/kalvoro"},
        {"", "/home/u/.local/share/kalvoro"},
        {nullptr, "/home/u/.local/share/kalvoro"},
        {"relative/path", "/home/u/.local/share/kalvoro"},
    };
    for (const auto& [xdg, expected] : rows) {
        EnvVar data("XDG_DATA_HOME", xdg);
        EXPECT_EQ(platform::UserDataDir(), expected) << (xdg ? xdg : "(unset)");
    }
}

// An installed copy used by an ordinary user: the program's folder is not
// theirs, so the phone book is their own, seeded from the one shipped beside
// the program, which stays as it was.
TEST(MemoryFileLocation, OrdinaryUserOfAnInstalledCopyGetsTheirOwnFile)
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
        book.store({}, "Anna", "456");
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
            return e.what() == "Unable to write to " + blocked + "/kalvoro" ? "" : std::string("said: ") + e.what();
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
                if (e.what() != "Unable to write to " + path)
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
