// SPDX-License-Identifier: GPL-3.0-or-later
// The memory file's reading and writing rules, one row per case: the file's
// bytes before, the operation, its expected result and the file's bytes after.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "tests/support/TempDir.h"

namespace {

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    // Each call makes a new object, so a read after a store goes through a different PhoneBook
    // from the one that wrote.
    return phonebook::PhoneBook({path, {}});
}

// Picks the branch of the Row test, and with it the fields of Case that count.
enum class Op { List, LookUp, Store, Remove };

// The rows fill these fields by position, so a field added or moved here means changing the whole
// table. Reading rows leave `after` as {}, which is nullopt. Their branches don't look at it and
// compare the file with `before` instead.
struct Case {
    const char* title;
    // An empty string is not the same as nullopt: it puts a file of zero bytes in place before the
    // operation.
    std::optional<std::string> before;  // nullopt: no file
    Op op;
    std::string name;
    std::string number;  // Store only
    // List: the names joined by "|"; LookUp: the number; Store: "" or the
    // error; Remove: "removed", "absent" or the error.
    std::string result;
    // Compared with what ReadBytes returns, so nullopt demands that no file exists, while "" would
    // demand an empty one.
    std::optional<std::string> after;  // Store and Remove; nullopt: still no file
};

// Turns a list into one string that a row can hold, in list order, so {"A", "a"} becomes "A|a". An
// empty list and a list holding one empty name both give "", so a row can't tell these two apart.
std::string Join(const std::vector<std::string>& names)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? "|" : "") + names[i];
    return out;
}

// "Šimon" and "Černý" as the old program wrote them, in Windows-1250.
const std::string kSimon1250 = "\x8Aimon";
// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, the "e" of "ern" would become part of \xC8.
const std::string kCerny1250 = "\xC8"
                               "ern\xFD";
// Neither name is valid UTF-8, so the rows using this file show that names are listed, matched,
// replaced and removed as raw bytes, with no conversion.
const std::string kFile1250 = "[Memory]\r\n" + kSimon1250 + "=111\r\n" + kCerny1250 + "=222\r\n";
// Here the first letter takes two bytes, where Windows-1250 uses one. The row that stores it
// expects these bytes appended unchanged, which leaves one file holding both encodings.
const std::string kZofieUtf8 = "\xC5\xBD"
                               "ofie";  // "Žofie", typed in the editor

// Longer than the 1023 characters a lookup returns. The row using it expects exactly 1023 sevens,
// so a limit one higher or lower fails.
const std::string kLongValue(1500, '7');

// Each name is 18 letters, digits and hyphens plus a four-digit number, 22 characters in all. A
// thousand of them make 22000 characters, well past the 8192 named in the row's title. Counting
// from 1000 to 1999 keeps the names equally long.
std::string ManyNames()
{
    std::string text = "[Memory]\r\n";
    for (int i = 0; i < 1000; ++i)
        text += "Name-with-20-chars" + std::to_string(1000 + i) + "=1\r\n";
    return text;
}
// The expected listing for ManyNames, in the same order. The prefix and the numbering have to stay
// the same in both functions.
std::string ManyNamesList()
{
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("Name-with-20-chars" + std::to_string(1000 + i));
    return Join(names);
}

// Serves as both `before` and `after` in the rows for refused names and numbers, which shows that
// a refusal leaves the existing file byte for byte as it was.
const std::string kAbc = "[Memory]\r\nA=1\r\n";

// The table is filled when the program starts, in the order of definition within this file, so the
// strings it uses must stay above it. A new entry goes straight after the section's last entry,
// not at the section's end: with "A=1", a blank line and "; c" before [Other], Petr lands between
// "A=1" and the blank line. It also takes over the state of a last line: "[Memory]\nA=1" becomes
// "[Memory]\nA=1\nPetr=123", still without a final line end.
const Case kCases[] = {
    // Reading
    {"missing file lists nothing", std::nullopt, Op::List, "", "", "", std::nullopt},
    {"missing file looks up nothing", std::nullopt, Op::LookUp, "Petr", "", "", std::nullopt},
    {"missing section lists nothing", "[Other]\r\nA=1\r\n", Op::List, "", "", "", {}},
    {"names in file order",
     "[Memory]\r\nPetr=123\r\nAnna=456\r\nKarel=789\r\n",
     Op::List,
     "",
     "",
     "Petr|Anna|Karel",
     {}},
    {"lookup ignores ASCII case", "[Memory]\r\nPetr=123\r\n", Op::LookUp, "pETR", "", "123", {}},
    {"lookup needs the exact length", "[Memory]\r\nPetr=123\r\n", Op::LookUp, "Pet", "", "", {}},
    {"lookup trims the name it is given", "[Memory]\r\nPetr=123\r\n", Op::LookUp, " \tPetr\t ", "", "123", {}},
    {"section matched without case and inner blanks", "[ mEmOrY\t]\r\nA=1\r\n", Op::List, "", "", "A", {}},
    {"lines before the first section are ignored", "A=0\r\n[Memory]\r\nB=1\r\n", Op::LookUp, "A", "", "", {}},
    {"a second Memory section is ignored", "[Memory]\nA=1\n[Other]\nB=2\n[Memory]\nC=3\n", Op::List, "", "", "A", {}},
    {"a second Memory section is not searched", "[Memory]\nA=1\n[Memory]\nC=3\n", Op::LookUp, "C", "", "", {}},
    {"blanks and tabs trimmed around name", "[Memory]\n \tPetr \t=  12 3\t \n", Op::List, "", "", "Petr", {}},
    {"blanks and tabs trimmed around value", "[Memory]\n \tPetr \t=  12 3\t \n", Op::LookUp, "petr", "", "12 3", {}},
    {"double quotes dropped", "[Memory]\nA=\"12\"\n", Op::LookUp, "A", "", "12", {}},
    {"single quotes dropped", "[Memory]\nA= '34' \n", Op::LookUp, "A", "", "34", {}},
    {"unmatched quotes kept", "[Memory]\nA=\"56'\n", Op::LookUp, "A", "", "\"56'", {}},
    {"a lone quote kept", "[Memory]\nA=\"\n", Op::LookUp, "A", "", "\"", {}},
    {"first duplicate wins", "[Memory]\nA=1\na=2\n", Op::LookUp, "a", "", "1", {}},
    {"every duplicate listed", "[Memory]\nA=1\na=2\n", Op::List, "", "", "A|a", {}},
    {"lines without = and ; lines are not listed; # is no comment",
     "[Memory]\nnoequals\n;c=1\n  ;d=2\n#e=3\n=4\n",
     Op::List,
     "",
     "",
     "#e",
     {}},
    {"a # name is found", "[Memory]\n#e=3\n", Op::LookUp, "#E", "", "3", {}},
    {"a line without = is not found", "[Memory]\nPetr\n", Op::LookUp, "Petr", "", "", {}},
    {"LF line ends", "[Memory]\nA=1\nB=2\n", Op::List, "", "", "A|B", {}},
    {"CR line ends", "[Memory]\rA=1\rB=2", Op::LookUp, "B", "", "2", {}},
    {"mixed line ends", "[Memory]\r\nA=1\rB=2\nC=3", Op::List, "", "", "A|B|C", {}},
    {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[Memory]\r\nA=1\r\n", Op::List, "", "", "A", {}},
    {"value cut to 1023 characters",
     "[Memory]\r\nA=" + kLongValue + "\r\n",
     Op::LookUp,
     "A",
     "",
     std::string(1023, '7'),
     {}},
    {"more than 8192 characters of names are all listed", ManyNames(), Op::List, "", "", ManyNamesList(), {}},
    {"Windows-1250 names listed as bytes", kFile1250, Op::List, "", "", kSimon1250 + "|" + kCerny1250, {}},
    {"Windows-1250 name found by its bytes", kFile1250, Op::LookUp, kCerny1250, "", "222", {}},

    // Writing
    {"missing file is created", std::nullopt, Op::Store, "Petr", "123", "", "[Memory]\r\nPetr=123\r\n"},
    {"empty file gets the section", "", Op::Store, "Petr", "123", "", "[Memory]\r\nPetr=123\r\n"},
    {"missing section appended in the file's line end", "[Other]\nX=1\n", Op::Store, "Petr", "123", "",
     "[Other]\nX=1\n[Memory]\nPetr=123\n"},
    {"missing section after a last line without line end", "[Other]\r\nX=1", Op::Store, "Petr", "123", "",
     "[Other]\r\nX=1\r\n[Memory]\r\nPetr=123\r\n"},
    {"existing name replaced keeping its spelling and spacing", "[Memory]\r\n; people\r\n  PETR = 999 \r\nAnna=1\r\n",
     Op::Store, "petr", "123", "", "[Memory]\r\n; people\r\n  PETR = 123 \r\nAnna=1\r\n"},
    {"quoted value replaced whole", "[Memory]\nA=\"5\"\n", Op::Store, "a", "7", "", "[Memory]\nA=7\n"},
    {"only the first duplicate replaced", "[Memory]\nA=1\na=2\n", Op::Store, "A", "9", "", "[Memory]\nA=9\na=2\n"},
    {"new name after the section's last entry", "[Memory]\nA=1\n\n; c\n[Other]\nB=2\n", Op::Store, "Petr", "123", "",
     "[Memory]\nA=1\nPetr=123\n\n; c\n[Other]\nB=2\n"},
    {"new name in a section without entries", "[Memory]\r\n\r\n[X]\r\n", Op::Store, "Petr", "123", "",
     "[Memory]\r\nPetr=123\r\n\r\n[X]\r\n"},
    {"new name after a last line without line end", "[Memory]\nA=1", Op::Store, "Petr", "123", "",
     "[Memory]\nA=1\nPetr=123"},
    {"CR file keeps CR", "[Memory]\rA=1\r", Op::Store, "B", "2", "", "[Memory]\rA=1\rB=2\r"},
    {"byte-order mark kept", "\xEF\xBB\xBF[Memory]\r\nA=1\r\n", Op::Store, "B", "2", "",
     "\xEF\xBB\xBF[Memory]\r\nA=1\r\nB=2\r\n"},
    {"first Memory section written", "[Memory]\nA=1\n[Memory]\nB=2\n", Op::Store, "B", "3", "",
     "[Memory]\nA=1\nB=3\n[Memory]\nB=2\n"},
    {"blanks at the name's ends trimmed", std::nullopt, Op::Store, " \tPetr  ", "123", "", "[Memory]\r\nPetr=123\r\n"},
    {"number with # and *", kAbc, Op::Store, "B", "*12#", "", "[Memory]\r\nA=1\r\nB=*12#\r\n"},
    {"Windows-1250 name replaced byte for byte", kFile1250, Op::Store, kSimon1250, "999", "",
     "[Memory]\r\n" + kSimon1250 + "=999\r\n" + kCerny1250 + "=222\r\n"},
    {"UTF-8 name added to a Windows-1250 file with CRLF", kFile1250, Op::Store, kZofieUtf8, "333", "",
     kFile1250 + kZofieUtf8 + "=333\r\n"},
    {"empty name refused", kAbc, Op::Store, "", "1", "EmptyName", kAbc},
    {"blank name refused", kAbc, Op::Store, " \t ", "1", "EmptyName", kAbc},
    {"name with = refused", kAbc, Op::Store, "a=b", "1", "NameWithEqualsSign", kAbc},
    {"name starting with [ refused", kAbc, Op::Store, " [x", "1", "NameStartingWithBracket", kAbc},
    {"name starting with ; refused", kAbc, Op::Store, ";x", "1", "NameStartingWithSemicolon", kAbc},
    {"name with a line break refused", kAbc, Op::Store, "a\nb", "1", "NameWithLineBreak", kAbc},
    {"number with a line break refused", kAbc, Op::Store, "B", "1\r\n[X]", "NumberWithLineBreak", kAbc},
    {"refused name creates no file", std::nullopt, Op::Store, "=", "1", "NameWithEqualsSign", std::nullopt},

    // Removing: the entry's line and its line end go, every other byte stays.
    {"entry removed, comments and other sections kept",
     "; top\r\n[Other]\r\nPetr=1\r\n[Memory]\r\n; people\r\nPetr=2\r\n"
     "Anna=3\r\n\r\n[X]\r\nY=4",
     Op::Remove, "petr", "", "removed",
     "; top\r\n[Other]\r\nPetr=1\r\n[Memory]\r\n; people\r\nAnna=3\r\n\r\n[X]\r\nY=4"},
    {"LF file keeps LF", "[Memory]\nA=1\nB=2\n", Op::Remove, "A", "", "removed", "[Memory]\nB=2\n"},
    {"CR file keeps CR", "[Memory]\rA=1\rB=2\r", Op::Remove, "B", "", "removed", "[Memory]\rA=1\r"},
    {"last line without line end", "[Memory]\r\nA=1\r\nB=2", Op::Remove, "B", "", "removed", "[Memory]\r\nA=1\r\n"},
    {"the only entry leaves the section", kAbc, Op::Remove, "A", "", "removed", "[Memory]\r\n"},
    {"blanks around the name, byte-order mark kept", "\xEF\xBB\xBF[Memory]\r\n  A = 1 \r\nB=2\r\n", Op::Remove, " a ",
     "", "removed", "\xEF\xBB\xBF[Memory]\r\nB=2\r\n"},
    {"first of a duplicate name removed, the other then found", "[Memory]\nBob=1\nAnna=2\nbob=3\n", Op::Remove, "Bob",
     "", "removed", "[Memory]\nAnna=2\nbob=3\n"},
    {"Windows-1250 name removed byte for byte", kFile1250, Op::Remove, kCerny1250, "", "removed",
     "[Memory]\r\n" + kSimon1250 + "=111\r\n"},
    {"a name only in another section is left", "[Other]\nA=1\n[Memory]\nB=2\n", Op::Remove, "A", "", "absent",
     "[Other]\nA=1\n[Memory]\nB=2\n"},
    {"a second Memory section is not touched", "[Memory]\nA=1\n[Memory]\nC=3\n", Op::Remove, "C", "", "absent",
     "[Memory]\nA=1\n[Memory]\nC=3\n"},
    {"a commented-out name is no entry", "[Memory]\n;A=1\n", Op::Remove, ";A", "", "absent", "[Memory]\n;A=1\n"},
    {"missing file stays missing", std::nullopt, Op::Remove, "A", "", "absent", std::nullopt},
};

// Holds no state of its own. It only gives the parameterised test its Case type.
class MemoryFileCase : public testing::TestWithParam<Case> {};

// Runs one row in a folder of its own: puts the `before` bytes in place, performs the single
// operation, then checks both its result and the bytes on disk. Checking the bytes as well catches
// an operation that reports the right thing but writes too much or too little.
TEST_P(MemoryFileCase, Row)
{
    const Case& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    // With nullopt nothing is written, so the operation meets an empty folder.
    if (c.before)
        WriteBytes(path, *c.before);

    switch (c.op) {
    case Op::List: {
        // The old element must be gone afterwards: ListNames has to replace what the list held,
        // not append to it. For a missing file the expected result is "", so a list left untouched
        // would fail too.
        std::vector<std::string> list{"left over"};
        Book(path).ListNames(list);
        EXPECT_EQ(Join(list), c.result);
        // For a row without a file this also checks that reading didn't create one.
        EXPECT_EQ(ReadBytes(path), c.before) << "reading changed the file";
        break;
    }
    case Op::LookUp:
        EXPECT_EQ(Book(path).LookUpNumber(c.name), c.result);
        EXPECT_EQ(ReadBytes(path), c.before) << "reading changed the file";
        break;
    case Op::Store: {
        // Stays empty when nothing is thrown, which is why a successful Store row has "" as its
        // result. Only std::runtime_error is turned into text; an exception of another kind fails
        // the row.
        std::string error;
        try {
            Book(path).StoreEntry(c.name, c.number);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.result);
        // Checked after refusals as well, where `after` equals `before`: the name and number must
        // be turned down before the file is touched.
        EXPECT_EQ(ReadBytes(path), c.after);
        // Nothing but the memory file is left in the folder.
        EXPECT_EQ(FilesIn(dir.path()), c.after ? std::vector<std::string>{"Kalvoro.mem"} : std::vector<std::string>{});
        // A refused entry has nothing to read back.
        if (error.empty()) {
            // What was stored reads back.
            std::string name = c.name;
            // Cuts the same blanks and tabs that the store trims, so the lookup uses the name as
            // the file has it: " \tPetr  " becomes "Petr". A name of blanks alone doesn't get
            // here, since the store refuses it.
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            // The number is compared exactly as given. A Store row whose number has blanks at its
            // ends, a matching pair of quotes around it or more than 1023 characters would fail
            // here, because reading trims, unquotes or cuts it.
            EXPECT_EQ(Book(path).LookUpNumber(name), c.number);
        }
        break;
    }
    case Op::Remove: {
        // RemoveEntry returns true when it took an entry out and false when it found none. Both
        // become words so that they share the `result` column with error texts.
        std::string result;
        try {
            result = Book(path).RemoveEntry(c.name) ? "removed" : "absent";
        } catch (const std::runtime_error& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.result);
        // For an absent name `after` repeats `before`, so a removal that finds nothing must not
        // alter the file, nor create a missing one.
        EXPECT_EQ(ReadBytes(path), c.after);
        EXPECT_EQ(FilesIn(dir.path()).size(), c.after ? 1u : 0u) << "a temporary file was left behind";
        break;
    }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique. The index in front makes them so, since two rows may share a title, as the two "CR file
// keeps CR" rows do. The first row becomes "0_missing_file_lists_nothing". A row inserted in the
// middle shifts the numbers of those after it, which matters to filters that spell out a full
// name.
std::string RowName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // beyond ASCII can have.
    for (const char* p = info.param.title; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return std::to_string(info.index) + "_" + name;
}

// Makes one test per row, under names such as
// Rules/MemoryFileCase.Row/0_missing_file_lists_nothing, so rows can be run and can fail
// separately.
INSTANTIATE_TEST_SUITE_P(Rules, MemoryFileCase, testing::ValuesIn(kCases), RowName);

// A store made by the program reads back after a second store to another name,
// and the file keeps the new-file line ends.
TEST(MemoryFile, StoresAccumulate)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "456");
    // Matches the first entry despite the different case, so it changes that value in place: the
    // file keeps two entries, the spelling "Petr" and its position before Anna.
    Book(path).StoreEntry("PETR", "789");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=789\r\nAnna=456\r\n");
    std::vector<std::string> names;
    Book(path).ListNames(names);
    EXPECT_EQ(Join(names), "Petr|Anna");
}

// A folder named with letters beyond ASCII, as many a user's is: the paths
// reach the system as the names they are, not as mangled bytes.
TEST(MemoryFile, FolderNamedInCzech)
{
    TempDir dir;
    // Split after \xA5 because the "a" that follows is a hex digit and would be read into the
    // escape.
    const std::string folder = dir.file("U\xC5\xBEivatel \xC5\xA0\xC5\xA5"
                                        "astn\xC3\xBD");  // "Uživatel Šťastný"
    std::filesystem::create_directory(PathOf(folder));
    const std::string path = folder + "/Kalvoro.mem";
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "456");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123\r\nAnna=456\r\n");
    EXPECT_EQ(Book(path).LookUpNumber("Anna"), "456");
    // Lists the folder by its intended name, so a store that went to some other path shows up here
    // as a missing file.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Kalvoro.mem"});
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u) << "the file landed beside the folder, under a mangled name";
}

#ifndef _WIN32
// Permission bits and links are POSIX matters; Windows keeps access lists.

// A new file gets the ordinary permissions, not the temporary file's 0600.
TEST(MemoryFile, NewFileIsReadableByOthers)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    // The umask decides the permissions of a new file and belongs to the whole process. Fixing it
    // at 022 makes the result the same on every machine: 0666 without those bits is 0644. The old
    // mask is put back for the tests that follow.
    const mode_t mask = ::umask(022);
    Book(path).StoreEntry("Petr", "1");
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

// A replaced file keeps the permissions the user gave it.
TEST(MemoryFile, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    WriteBytes(path, "[Memory]\r\nA=1\r\n");
    // Mode 0620 is neither the temporary file's 0600 nor the 0644 a new file gets under a umask of
    // 022, so the check below passes only if the old permissions were carried over to the
    // replacement.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_write);
    Book(path).StoreEntry("B", "2");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_write);
}
#endif

// A temporary file left by a store killed before its rename is cleared away
// by the next store and never read as the memory file.
TEST(MemoryFile, StaleTemporaryRemoved)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    WriteBytes(path, "[Memory]\r\nA=1\r\n");
    // Its content differs from the real file's, so a store that started from the leftover would
    // write "A=torn" and fail the comparison below.
    WriteBytes(dir.file(".Kalvoro.mem.tmp-abcdef"), "[Memory]\r\nA=torn");
    Book(path).StoreEntry("B", "2");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nA=1\r\nB=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file(".Kalvoro.mem.tmp-abcdef")));
}

// A path that is a folder cannot be written, and says so.
TEST(MemoryFile, FolderInPlaceOfFileFails)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    // A folder under the file's own name makes the write fail without relying on permissions,
    // which would not stop a test run as root.
    std::filesystem::create_directory(path);
    try {
        Book(path).StoreEntry("A", "1");
        FAIL() << "store into a folder succeeded";
    } catch (const std::runtime_error& e) {
        // The text is an error word, a space and the full path. Callers that take the message
        // apart depend on this form.
        EXPECT_EQ(std::string(e.what()), "UnableToWriteTo " + path);
    }
    // Reading, unlike storing, doesn't report the problem: the folder counts as a phone book
    // without entries. The "x" put in beforehand shows that the list is emptied even then.
    std::vector<std::string> names{"x"};
    Book(path).ListNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(Book(path).LookUpNumber("A"), "");
}

}  // namespace

#ifndef _WIN32
namespace {

// A memory file that is a link is stored through it: the link stays a link.
TEST(MemoryFile, LinkIsStoredThrough)
{
    TempDir dir;
    const std::string target = dir.file("real.mem");
    const std::string path = dir.file("Kalvoro.mem");
    WriteBytes(target, "[Memory]\r\nA=1\r\n");
    // The link's target is relative, so it is resolved from the folder holding the link, not from
    // the process's current folder. A store that follows the link by hand has to do the same to
    // reach real.mem.
    std::filesystem::create_symlink("real.mem", path);
    Book(path).StoreEntry("B", "2");
    // Renaming a new file onto the link's own path would replace the link with a regular file and
    // leave real.mem with its old content. This check and the next catch the two halves of that.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(target), "[Memory]\r\nA=1\r\nB=2\r\n");
}

}  // namespace
#endif
