// SPDX-License-Identifier: GPL-3.0-or-later
// A store replaces the memory file atomically and under a lock: a process
// killed at any moment never leaves the file empty, torn or missing an entry,
// and two processes storing at once lose nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "tests/memory/StoringChild.h"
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
        StoringChild child(path, "e", -1);
        const bool running = child.waitRunning();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ASSERT_TRUE(child.kill());
        std::string detail;
        const StoringChild::End end = child.wait(detail);
        ASSERT_TRUE(running) << "child never started storing, " << detail;
        // Killed, not ended by a failure of its own.
        ASSERT_EQ(end, StoringChild::End::Killed) << "child ended by itself, " << detail;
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
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Kalvoro.mem"});
}

TEST(CrashSafety, ConcurrentStoresLoseNothing)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.mem");
    const std::vector<std::string> prefixes{"a", "b", "c"};
    constexpr int kEach = 150;
    std::vector<std::unique_ptr<StoringChild>> children;
    for (const std::string& prefix : prefixes)
        children.push_back(std::make_unique<StoringChild>(path, prefix, kEach));
    for (const auto& child : children) {
        std::string detail;
        EXPECT_EQ(child->wait(detail), StoringChild::End::Finished) << detail;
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
