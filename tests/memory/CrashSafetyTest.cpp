// A store replaces the memory file atomically and under a lock: a process
// killed at any moment never leaves the file empty, torn or missing an entry,
// and two processes storing at once lose nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "tests/support/TempDir.h"

namespace {

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    return phonebook::PhoneBook({path, {}});
}

std::string NameOf(const std::string& prefix, int i)
{
    return prefix + std::to_string(i);
}
std::string NumberOf(int i)
{
    return std::to_string(i * 37 % 100000000);
}

// The file after entries e0..e(n-1) were stored one by one into no file.
std::string FileWith(int n)
{
    std::string text = "[Memory]\r\n";
    for (int i = 0; i < n; ++i)
        text += NameOf("e", i) + "=" + NumberOf(i) + "\r\n";
    return text;
}

// In a child: tell the parent it runs, then go on storing new names from where
// the file stands, until killed.
[[noreturn]] void StoreForever(const std::string& path, int running)
{
    std::vector<std::string> names;
    Book(path).ListNames(names);
    const char byte = 1;
    if (::write(running, &byte, 1) != 1)
        _exit(4);
    try {
        for (int i = static_cast<int>(names.size());; ++i)
            Book(path).StoreEntry(NameOf("e", i), NumberOf(i));
    } catch (...) {
        _exit(3);
    }
}

TEST(CrashSafety, KilledStoreNeverTearsTheFile)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    std::mt19937 random(20261215);
    int had = 0;
    int kills = 0;
    int round = 0;
    // The kill falls anywhere in the first 15 ms of a child's storing. On a busy
    // machine a child may store nothing in that time, so the rounds go on (up to
    // a limit) until the children have stored enough for the test to mean much.
    for (; round < 200 || (had <= 10 && round < 2000); ++round) {
        int running[2];
        ASSERT_EQ(::pipe(running), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(running[0]);
            StoreForever(path, running[1]);
        }
        ::close(running[1]);
        char byte = 0;
        const ssize_t got = ::read(running[0], &byte, 1);
        ::close(running[0]);
        ::usleep(static_cast<useconds_t>(random() % 15000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "child never started storing, status " << status;
        // Killed, not ended by a failure of its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        ++kills;

        const auto bytes = ReadBytes(path);
        if (!bytes) {
            ASSERT_EQ(had, 0) << "the file vanished after round " << round;
            continue;
        }
        std::vector<std::string> names;
        Book(path).ListNames(names);
        const int n = static_cast<int>(names.size());
        ASSERT_EQ(*bytes, FileWith(n)) << "torn file after round " << round;
        ASSERT_GE(n, had) << "entries lost in round " << round;
        ASSERT_GT(n, 0) << "empty file in round " << round;
        had = n;
    }
    EXPECT_EQ(kills, round);
    EXPECT_GT(had, 10) << "the children hardly stored anything";
    // Only the memory file is left once a store has cleared the leftovers.
    Book(path).StoreEntry("last", "1");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "Kalvoro.mem");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(CrashSafety, ConcurrentStoresLoseNothing)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    const std::vector<std::string> prefixes{"a", "b", "c"};
    constexpr int kEach = 150;
    std::vector<pid_t> children;
    for (const std::string& prefix : prefixes) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int i = 0; i < kEach; ++i)
                    Book(path).StoreEntry(NameOf(prefix, i), NumberOf(i));
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    std::vector<std::string> names;
    Book(path).ListNames(names);
    EXPECT_EQ(names.size(), prefixes.size() * kEach);
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), prefixes.size() * kEach);
    for (const std::string& prefix : prefixes)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(Book(path).LookUpNumber(NameOf(prefix, i)), NumberOf(i)) << NameOf(prefix, i);
}

}  // namespace
