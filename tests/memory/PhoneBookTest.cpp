// SPDX-License-Identifier: GPL-3.0-or-later
// The phone book's rules, without any window: how stored bytes are shown, how
// typed text is stored in a file's own encoding, which file is used, and how
// an installed copy's shipped phone book becomes the user's own.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "phonebook/MemoryFileLocation.h"
#include "phonebook/PhoneBook.h"
#include "phonebook/TextEncoding.h"
#include "platform/FileLayer.h"
#include "platform/UserDataDir.h"
#ifdef _WIN32
#include "platform/WideText.h"
#endif
#include "tests/support/TempDir.h"

namespace {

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
        EXPECT_STREQ(e.what(), "NameNotInFileEncoding");
    }
}

struct NewFileRow {
    const char* what;
    Encoding newFiles;
    std::string file;
    std::string typed;
    std::string stored;  // empty: refused
};

// A file with nothing beyond ASCII takes the new files' encoding; where that is
// Windows-1250 and cannot hold the text, UTF-8 (stored, not refused). A file
// with more keeps its own encoding, refusing what it cannot hold.
TEST(TextEncoding, ANewFileTakesTheNewFilesEncodingOrUtf8WhereThatCannotHoldTheText)
{
    const std::string ascii = "[Memory]\r\nPetr=1\r\n";
    const NewFileRow rows[] = {
        {"empty file, UTF-8 for new files", Encoding::Utf8, "", kZofieUtf8, kZofieUtf8},
        {"empty file, Windows-1250 for new files", Encoding::Windows1250, "", kZofieUtf8, kZofie1250},
        {"ASCII file, Windows-1250 for new files", Encoding::Windows1250, ascii, kZofieUtf8, kZofie1250},
        {"ASCII text stays ASCII", Encoding::Windows1250, ascii, "Petr", "Petr"},
        {"not in Windows-1250: UTF-8", Encoding::Windows1250, ascii, kRussianUtf8, kRussianUtf8},
        {"a UTF-8 file stays UTF-8", Encoding::Windows1250, "[Memory]\r\n" + kSimonUtf8 + "=1\r\n", kZofieUtf8,
         kZofieUtf8},
        {"a Windows-1250 file stays so", Encoding::Utf8, "[Memory]\r\n" + kSimon1250 + "=1\r\n", kZofieUtf8,
         kZofie1250},
        {"a Windows-1250 file refuses what it cannot hold", Encoding::Windows1250,
         "[Memory]\r\n" + kSimon1250 + "=1\r\n", kRussianUtf8, ""},
    };
    for (const NewFileRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::string stored;
        try {
            stored = StoredBytesInFile(row.typed, row.file, row.newFiles);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "NameNotInFileEncoding");
        }
        EXPECT_EQ(stored, row.stored);
    }
}

// New files are Windows-1250 on a Windows whose ANSI code page it is (run
// under Wine in a Czech locale too), UTF-8 elsewhere.
TEST(TextEncoding, NewFilesAreInTheAnsiCodePageWhereThatIsWindows1250)
{
#ifdef _WIN32
    EXPECT_EQ(NewFileEncoding(), ::GetACP() == 1250 ? Encoding::Windows1250 : Encoding::Utf8);
    // The Czech run says which code page it set, so a run that did not get it fails.
    if (const char* expected = std::getenv("KALVORO_EXPECT_ANSI_CODE_PAGE")) {
        EXPECT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
#else
    EXPECT_EQ(NewFileEncoding(), Encoding::Utf8);
#endif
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
    EXPECT_EQ(storeError({}, kRussianUtf8, "1"), "NameNotInFileEncoding");
    EXPECT_EQ(ReadBytes(path), before);
}

// Where new files take the ANSI code page, this one's test is the next.
TEST_F(PhoneBookFile, ANewFileIsUtf8)
{
    if (NewFileEncoding() != Encoding::Utf8)
        GTEST_SKIP() << "new files here take the ANSI code page";
    EXPECT_EQ(storeError({}, kZofieUtf8, "1"), "");
    EXPECT_EQ(storeError({}, kRussianUtf8, "2"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n" + kZofieUtf8 + "=1\r\n" + kRussianUtf8 + "=2\r\n");
    EXPECT_EQ(book.entry(book.names()[1]).number.bytes, "2");
}

// A new file where new files take Windows-1250: Czech names in that code page,
// read back by the shown text both programs use; a name it cannot hold is
// stored in UTF-8 with nothing refused, and the file is UTF-8 from then on.
TEST_F(PhoneBookFile, ANewFileInTheAnsiCodePageKeepsEveryName)
{
    if (NewFileEncoding() != Encoding::Windows1250)
        GTEST_SKIP() << "new files here are UTF-8 (ANewFileIsUtf8)";
    EXPECT_EQ(storeError({}, kZofieUtf8, "1"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n" + kZofie1250 + "=1\r\n");
    EXPECT_EQ(book.names()[0].shown, kZofieUtf8);

    const std::string other = dir.file("Other.mem");
    PhoneBook second{{other, {}}};
    second.store({}, "Petr", "2");
    second.store({}, kRussianUtf8, "3");
    second.store({}, kZofieUtf8, "4");
    EXPECT_EQ(ReadBytes(other), "[Memory]\r\nPetr=2\r\n" + kRussianUtf8 + "=3\r\n" + kZofieUtf8 + "=4\r\n");
    const auto names = second.names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].shown, kRussianUtf8);
    EXPECT_EQ(names[2].shown, kZofieUtf8);
}

struct ChoiceRow {
    const char* what;
    bool writable;
    bool installed;
    MemoryFileLocation expected;
};

TEST(MemoryFileLocation, BesideAWritablePortableProgramElseTheUsersOwn)
{
    const std::string users = std::string("/home/u/.local/share/kalvoro") + platform::kPathSeparator + "Kalvoro.mem";
    const ChoiceRow rows[] = {
        {"portable copy", true, false, {"/opt/k/Kalvoro.mem", "", false}},
        {"portable copy on a read-only medium: moved", false, false, {users, "/opt/k/Kalvoro.mem", true}},
        {"installed copy, ordinary user", false, true, {users, "/opt/k/Kalvoro.mem", false}},
        {"installed copy run by root", true, true, {users, "/opt/k/Kalvoro.mem", false}},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.what);
        const MemoryFileLocation got =
            ChooseMemoryFile("/opt/k/", row.writable, row.installed, "/home/u/.local/share/kalvoro");
        EXPECT_EQ(got.path, row.expected.path);
        EXPECT_EQ(got.shippedPath, row.expected.shippedPath);
        EXPECT_EQ(got.movedFromProgramDir, row.expected.movedFromProgramDir);
    }
}

// Sets an environment variable (nullptr: unsets it) and restores it when the test ends.
class EnvVar {
public:
#ifdef _WIN32
    // The wide calls, so a value beyond ASCII is not bent by the ANSI code page.
    EnvVar(const char* name, const char* value) : name_(platform::WideFromUtf8(name))
    {
        std::vector<wchar_t> old(32768);
        const DWORD n = ::GetEnvironmentVariableW(name_.c_str(), old.data(), static_cast<DWORD>(old.size()));
        if (n > 0 && n < old.size())
            old_ = std::wstring(old.data(), n);
        ::SetEnvironmentVariableW(name_.c_str(), value ? platform::WideFromUtf8(value).c_str() : nullptr);
    }
    ~EnvVar()
    {
        ::SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr);
    }

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
#else
    EnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~EnvVar()
    {
        set(old_ ? old_->c_str() : nullptr);
    }

private:
    void set(const char* value)
    {
        value ? ::setenv(name_, value, 1) : ::unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> old_;
#endif
};

#ifdef _WIN32
TEST(MemoryFileLocation, UserDataDirIsUnderAppData)
{
    {
        EnvVar appData("APPDATA", "C:\\Users\\Old\xC5\x99ich\\AppData\\Roaming");  // "Oldřich"
        EXPECT_EQ(platform::UserDataDir(), "C:\\Users\\Old\xC5\x99ich\\AppData\\Roaming\\Kalvoro");
    }
    // Without the variable the shell's own answer is used: still a folder named Kalvoro.
    EnvVar appData("APPDATA", nullptr);
    const std::string dir = platform::UserDataDir();
    EXPECT_TRUE(dir.size() > 9 && dir.ends_with("\\Kalvoro") && dir[1] == ':') << dir;
}
#else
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
#endif

// An installed copy's phone book, shipped beside the program, is read until
// the first change; the change makes the user's own folder and file from it,
// and the shipped file stays as it was.
TEST(MemoryFileLocation, AShippedPhoneBookSeedsTheUsersOwn)
{
    TempDir root;
    const std::string shipped = root.file("Kalvoro.mem");
    const std::string shippedBytes = "[Memory]\r\nOffice=100\r\nHelp=200\r\n";
    WriteBytes(shipped, shippedBytes);
    // Two folders to make, one named in Czech ("Jiří").
    const std::string own = root.file("Ji\xC5\x99\xC3\xAD/Kalvoro/Kalvoro.mem");

    const PhoneBook book({own, shipped});
    ASSERT_EQ(book.names().size(), 2u);
    EXPECT_EQ(book.entry(book.names()[0]).number.shown, "100");
    EXPECT_FALSE(book.remove({"Nobody", "Nobody"}));
    EXPECT_FALSE(ReadBytes(own)) << "a change that changed nothing made the user's file";

    book.store({}, "Anna", "456");
    EXPECT_EQ(ReadBytes(own), "[Memory]\r\nOffice=100\r\nHelp=200\r\nAnna=456\r\n");
    EXPECT_TRUE(book.remove({"Office", "Office"}));
    EXPECT_EQ(ReadBytes(own), "[Memory]\r\nHelp=200\r\nAnna=456\r\n");
    EXPECT_EQ(ReadBytes(shipped), shippedBytes);
}

}  // namespace
