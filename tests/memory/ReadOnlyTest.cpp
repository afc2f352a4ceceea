// SPDX-License-Identifier: GPL-3.0-or-later
// Stores into a folder or file that cannot be written. Root ignores the
// permission bits, so the immutable mark (chattr +i) makes them read-only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "phonebook/PhoneBook.h"
#include "tests/support/TempDir.h"

namespace {

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    return phonebook::PhoneBook({path, {}});
}

bool Chattr(const std::string& flag, const std::string& path)
{
    const std::string cmd = "chattr " + flag + " '" + path + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A folder on a file system that supports the immutable mark: the temporary
// folder, else a tmpfs.
std::unique_ptr<TempDir> MarkableDir()
{
    for (const char* base : {"", "/dev/shm"}) {
        auto dir = *base ? std::make_unique<TempDir>(base) : std::make_unique<TempDir>();
        const std::string probe = dir->file("probe");
        WriteBytes(probe, "x");
        const bool ok = Chattr("+i", probe) && Chattr("-i", probe);
        std::filesystem::remove(probe);
        if (ok)
            return dir;
    }
    return nullptr;
}

std::string StoreError(const std::string& path, const std::string& name, const std::string& number)
{
    try {
        Book(path).StoreEntry(name, number);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string RemoveError(const std::string& path, const std::string& name)
{
    try {
        Book(path).RemoveEntry(name);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

const std::string kBefore = "[Memory]\r\nPetr=123\r\n";

TEST(ReadOnly, ImmutableFileIsReportedAndUnchanged)
{
    const auto dir = MarkableDir();
    if (!dir)
        GTEST_SKIP() << "no file system here takes the immutable mark";
    const std::string path = dir->file("Kalvoro.mem");
    WriteBytes(path, kBefore);
    ASSERT_TRUE(Chattr("+i", path));
    EXPECT_EQ(StoreError(path, "Anna", "456"), "UnableToWriteTo " + path);
    EXPECT_EQ(StoreError(path, "Petr", "999"), "UnableToWriteTo " + path);
    EXPECT_EQ(RemoveError(path, "Petr"), "UnableToWriteTo " + path);
    EXPECT_EQ(ReadBytes(path), kBefore);
    EXPECT_EQ(Book(path).LookUpNumber("Petr"), "123");
}

TEST(ReadOnly, ImmutableFolderAndFileAreReportedAndUnchanged)
{
    const auto dir = MarkableDir();
    if (!dir)
        GTEST_SKIP() << "no file system here takes the immutable mark";
    const std::string path = dir->file("Kalvoro.mem");
    WriteBytes(path, kBefore);
    ASSERT_TRUE(Chattr("+i", path));
    ASSERT_TRUE(Chattr("+i", dir->path()));
    EXPECT_EQ(StoreError(path, "Anna", "456"), "UnableToWriteTo " + path);
    EXPECT_EQ(RemoveError(path, "Petr"), "UnableToWriteTo " + path);
    EXPECT_EQ(ReadBytes(path), kBefore);
}

TEST(ReadOnly, ImmutableFolderWithoutFileIsReported)
{
    const auto dir = MarkableDir();
    if (!dir)
        GTEST_SKIP() << "no file system here takes the immutable mark";
    const std::string path = dir->file("Kalvoro.mem");
    ASSERT_TRUE(Chattr("+i", dir->path()));
    EXPECT_EQ(StoreError(path, "Anna", "456"), "UnableToWriteTo " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The folder takes no new file, but the file itself is writable: it is
// written in place.
TEST(ReadOnly, ImmutableFolderWithWritableFileIsWrittenInPlace)
{
    const auto dir = MarkableDir();
    if (!dir)
        GTEST_SKIP() << "no file system here takes the immutable mark";
    const std::string path = dir->file("Kalvoro.mem");
    WriteBytes(path, "[Memory]\r\nPetr=12345678\r\nAnna=1\r\n");
    ASSERT_TRUE(Chattr("+i", dir->path()));
    EXPECT_EQ(StoreError(path, "Karel", "456"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=12345678\r\nAnna=1\r\nKarel=456\r\n");
    // A shorter file is cut to its new length.
    EXPECT_EQ(StoreError(path, "Petr", "1"), "");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=1\r\nAnna=1\r\nKarel=456\r\n");
}

}  // namespace

namespace {

// A small tmpfs of its own, mounted over a temporary folder (needs the right to
// mount; root in a container usually has it).
class SmallFileSystem {
public:
    SmallFileSystem()
    {
        const std::string cmd = "mount -t tmpfs -o size=64k tmpfs '" + dir_.path() + "' >/dev/null 2>&1";
        mounted_ = std::system(cmd.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_) {
            const std::string cmd = "umount '" + dir_.path() + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0) {}
        }
    }
    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// A full disk fails the store before the old file is touched.
TEST(ReadOnly, FullDiskIsReportedAndUnchanged)
{
    SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string path = fs.file("Kalvoro.mem");
    WriteBytes(path, kBefore);
    {
        // Fill every free block.
        std::FILE* filler = std::fopen(fs.file("filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
        std::fclose(filler);
    }
    EXPECT_EQ(StoreError(path, "Anna", "456"), "UnableToWriteTo " + path);
    EXPECT_EQ(ReadBytes(path), kBefore);
    // With room again the store goes through.
    std::filesystem::remove(fs.file("filler"));
    EXPECT_EQ(StoreError(path, "Anna", "456"), "");
    EXPECT_EQ(ReadBytes(path), kBefore + "Anna=456\r\n");
}

}  // namespace
