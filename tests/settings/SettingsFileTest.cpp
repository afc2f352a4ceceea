// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what it reads as, what a save writes, where it lives
// beside the phone book (which a save never touches), files that cannot be
// used, and a save killed at any moment.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "settings/SettingsFile.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TempDir.h"

namespace {

using platform::MessageId;
using settings::ReadSettingsText;
using settings::Settings;
using settings::SettingsFile;

// Checks the settings first as plain text, through ReadSettingsText and SettingsText, and then on
// disk, through SettingsFile's load and save. Most tests build a Settings holding just an output
// device with this helper, save it, and compare what reads back. Problems in reading come back as
// a message beside default settings, while a refused save throws a UserError. The last test forks
// children that save without pause, kills them, and reads what is left on disk.
Settings WithDevice(const std::string& device)
{
    Settings s;
    s.sound.outputDevice = device;
    return s;
}

TEST(SettingsText, ReadsAsTheTableSays)
{
    const struct {
        const char* name;
        // No value stands for a file that does not exist, which reads just as an empty one does:
        // defaults and no problem.
        std::optional<std::string> text;
        std::string device;  // the setting read
        int badLine;         // 0: no problem; else SettingsMalformed at this line
    } cases[] = {
        {"no file", std::nullopt, "", 0},
        {"empty file", std::string(""), "", 0},
        {"one device", std::string("[Sound]\r\nOutputDevice=alsa_output.usb-CODEC.analog-stereo\r\n"),
         "alsa_output.usb-CODEC.analog-stereo", 0},
        {"LF line ends, blanks, BOM, comments",
         std::string("\xEF\xBB\xBF; mine\n# also\n\n[Sound]\n  OutputDevice =  sink2  \n"), "sink2", 0},
        {"names matched without case", std::string("[sound]\noutputdevice=x\n"), "x", 0},
        {"the first of two", std::string("[Sound]\nOutputDevice=a\nOutputDevice=b\n"), "a", 0},
        {"a newer version's names pass", std::string("[Sound]\nVolume=3\n[Radio]\nPort=/dev/ttyUSB0\n"), "", 0},
        {"a WASAPI id", std::string("[Sound]\nOutputDevice={0.0.0.00000000}.{5f3c-11}\n"), "{0.0.0.00000000}.{5f3c-11}",
         0},
        {"Czech description-like UTF-8", std::string("[Sound]\nOutputDevice=výstup\n"), "výstup", 0},
        {"empty value is the default", std::string("[Sound]\nOutputDevice=\n"), "", 0},
        {"a line without =", std::string("[Sound]\nOutputDevice=x\ngarbage\n"), "", 3},
        {"an unclosed header", std::string("[Sound\nOutputDevice=x\n"), "", 1},
        {"an empty name", std::string("[Sound]\n=x\n"), "", 2},
        {"not UTF-8", std::string("[Sound]\nOutputDevice=v\xFDstup\n"), "", 2},
        {"a control character in the value", std::string("[Sound]\nOutputDevice=a\x01z\n"), "", 2},
        {"binary junk",
         std::string("\x7F"
                     "ELF\x02\x01\x01",
                     7),
         "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is handed over directly, so nothing is read from this path; it only has to turn
        // up in the message.
        const settings::SettingsRead read = ReadSettingsText(c.text, "/f/Kalvoro.ini");
        EXPECT_EQ(read.settings.sound.outputDevice, c.device);
        if (c.badLine == 0) {
            EXPECT_FALSE(read.problem.has_value());
        } else {
            // An ASSERT, because the next line dereferences the problem.
            ASSERT_TRUE(read.problem.has_value());
            EXPECT_EQ(*read.problem, (platform::UserMessage{MessageId::SettingsMalformed,
                                                            {"/f/Kalvoro.ini", std::to_string(c.badLine)}}));
        }
    }
}

TEST(SettingsText, ASaveChangesOnlyItsLineOfAFileThatReadsWell)
{
    // A file that reads well keeps its other lines and its own line ends, here LF. Text written
    // from nothing, or in place of a malformed file, has CRLF, and a malformed file's old contents
    // are not carried over. The default device is written as an empty value rather than left out.
    const struct {
        const char* name;
        std::optional<std::string> before;
        std::string device;
        std::string after;
    } cases[] = {
        {"no file", std::nullopt, "sink2", "[Sound]\r\nOutputDevice=sink2\r\n"},
        {"no file, the default", std::nullopt, "", "[Sound]\r\nOutputDevice=\r\n"},
        {"a value replaced, comments and other names kept",
         std::string("; mine\n[Radio]\nPort=COM3\n[Sound]\nOutputDevice=old\nVolume=3\n"), "new",
         "; mine\n[Radio]\nPort=COM3\n[Sound]\nOutputDevice=new\nVolume=3\n"},
        {"a malformed file replaced whole", std::string("garbage\n[Sound]\nOutputDevice=old\n"), "new",
         "[Sound]\r\nOutputDevice=new\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = settings::SettingsText(c.before, WithDevice(c.device));
        EXPECT_EQ(after, c.after);
        // The text must also read back as the settings that went in, not just match the table.
        EXPECT_EQ(ReadSettingsText(after, "x").settings, WithDevice(c.device));
    }
}

TEST(SettingsText, AValueThatWouldNotReadBackIsRefused)
{
    // Each value would be changed or rejected on the way back. "a\nb" would put b on a line of its
    // own without "=", and the blanks of " lead" would be trimmed away; "v\xFD" is not UTF-8.
    for (const char* bad : {"a\nb", " lead", "trail ", "\"quoted\"", "tab\tin", "v\xFD"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(settings::IsStorableValue(bad));
        // The check and the writer must agree: what IsStorableValue turns down, SettingsText must
        // refuse by throwing instead of writing it altered.
        try {
            settings::SettingsText(std::nullopt, WithDevice(bad));
            ADD_FAILURE() << "stored";
        } catch (const platform::UserError& error) {
            EXPECT_EQ(error.message().id, MessageId::SettingNotStorable);
        }
    }
    EXPECT_TRUE(settings::IsStorableValue("alsa_output.pci-0000_00_1f.3.analog-stereo"));
}

TEST(SettingsFileTest, LivesBesideThePhoneBookWhereverThatWasChosen)
{
    // The folder comes from the first path. The second one, when given, has no influence, as the
    // next case shows with a path under /usr/lib.
    EXPECT_EQ(settings::SettingsFilePath({"/opt/k/Kalvoro.mem", {}}), "/opt/k/Kalvoro.ini");
    EXPECT_EQ(settings::SettingsFilePath({"/home/u/.local/share/kalvoro/Kalvoro.mem", "/usr/lib/kalvoro/Kalvoro.mem"}),
              "/home/u/.local/share/kalvoro/Kalvoro.ini");
}

TEST(SettingsFileTest, SavedAndLoadedWithoutTouchingThePhoneBook)
{
    TempDir dir;
    const std::string book = dir.file("Kalvoro.mem");
    WriteBytes(book, "[Memory]\r\nHome=5550123\r\n");
    SettingsFile file(settings::SettingsFilePath({book, {}}));
    // Nothing has been saved yet, so this is the missing file: defaults, and no problem to report.
    EXPECT_EQ(file.load().settings, Settings{});
    EXPECT_FALSE(file.load().problem);
    file.save(WithDevice("kalvoro_second"));
    EXPECT_EQ(file.load().settings, WithDevice("kalvoro_second"));
    EXPECT_FALSE(file.load().problem);
    // Going back to the default must replace the stored device, not leave the earlier one in
    // force.
    file.save(WithDevice(""));
    EXPECT_EQ(file.load().settings, Settings{});
    EXPECT_EQ(ReadBytes(book), "[Memory]\r\nHome=5550123\r\n");
}

TEST(SettingsFileTest, AFolderNotYetThereIsMadeOnTheFirstSave)
{
    TempDir dir;
    // Two folder levels are named here, so the save has more than one to make.
    SettingsFile file(dir.file("new/kalvoro") + "/Kalvoro.ini");
    file.save(WithDevice("s"));
    EXPECT_EQ(file.load().settings, WithDevice("s"));
}

TEST(SettingsFileTest, WhatCannotBeReadGivesTheDefaultsAndItsMessage)
{
    TempDir dir;
    // A folder, and a FIFO, where the file should be.
    const std::string folder = dir.file("folder.ini");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = dir.file("fifo.ini");
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so
    // load() must turn it down without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder, fifo}) {
        SCOPED_TRACE(path);
        const settings::SettingsRead read = SettingsFile(path).load();
        EXPECT_EQ(read.settings, Settings{});
        EXPECT_EQ(read.problem, (platform::UserMessage{MessageId::SettingsUnreadable, {path}}));
    }
    // Malformed on disk: the defaults, the line, and a save that mends it.
    const std::string bad = dir.file("Kalvoro.ini");
    WriteBytes(bad, "[Sound]\nOutputDevice=x\n<<<<<<< merge\n");
    const settings::SettingsRead read = SettingsFile(bad).load();
    EXPECT_EQ(read.settings, Settings{});
    EXPECT_EQ(read.problem, (platform::UserMessage{MessageId::SettingsMalformed, {bad, "3"}}));
    SettingsFile(bad).save(WithDevice("y"));
    EXPECT_EQ(SettingsFile(bad).load().settings, WithDevice("y"));
    EXPECT_FALSE(SettingsFile(bad).load().problem);
}

TEST(SettingsFileTest, AFileTheOrdinaryUserMayNotReadOrWriteIsToldNotFatal)
{
    TempDir dir;
    // The folder is open to everybody, so the ordinary user could replace the file by a rename.
    // The refusal expected below must therefore come from the file's own mode.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.file("Kalvoro.ini");
    WriteBytes(path, "[Sound]\nOutputDevice=x\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // Root passes over file modes, so the checks need an ordinary user. They gather faults as
    // text, and the one assertion is made outside.
    const std::string faults = testsupport::RunAsOrdinaryUser([&]() -> std::string {
        const settings::SettingsRead read = SettingsFile(path).load();
        std::string fault;
        if (!(read.settings == Settings{}))
            fault += "not the defaults; ";
        if (read.problem != platform::UserMessage{MessageId::SettingsUnreadable, {path}})
            fault += "told " + (read.problem ? platform::Describe(*read.problem) : std::string("nothing")) + "; ";
        try {
            SettingsFile(path).save(WithDevice("y"));
            fault += "saved over a file it may not write; ";
        } catch (const platform::UserError& error) {
            if (error.message().id != MessageId::UnableToWriteTo)
                fault += "refused with " + platform::Describe(error.message()) + "; ";
        }
        return fault;
    });
    EXPECT_EQ(faults, "");
    ::chmod(path.c_str(), 0600);
    // The refused save must leave the contents as they were; the mode is given back first so that
    // they can be read.
    EXPECT_EQ(ReadBytes(path), "[Sound]\nOutputDevice=x\n");
}

// A child that saves one setting after another until it is killed.
pid_t StartSaving(const std::string& path)
{
    // The child never leaves the loop below, or it would run the rest of the tests a second time.
    // A failed save ends it with _exit, which skips the exit handlers inherited from the parent. A
    // failed fork returns -1, which the caller checks.
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (unsigned i = 0;; ++i) {
            try {
                // The padding grows from 0 to 49 characters and then starts again, so saves both
                // lengthen and shorten the file: number 49 has 49 x's, number 50 none.
                SettingsFile(path).save(WithDevice("device-" + std::to_string(i) + std::string(i % 50, 'x')));
            } catch (...) {
                ::_exit(3);
            }
        }
    }
    return pid;
}

TEST(SettingsFileTest, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOne)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.ini");
    // Gives the first round an old file to keep, so a missing file is a fault in every round.
    SettingsFile(path).save(WithDevice("before"));
    // The fixed seed gives the same sequence of delays on each run, though not the same moments
    // within a save.
    std::mt19937 random(20261218);
    int changed = 0;
    int round = 0;
    // The kill falls anywhere in a child's first 30 ms; on a busy machine a
    // child may save nothing in that time, so the rounds go on (up to a
    // limit) until enough of them were killed after saves had happened.
    for (; round < 200 || (changed <= 20 && round < 2000); ++round) {
        const std::optional<std::string> before = ReadBytes(path);
        const pid_t child = StartSaving(path);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Death by the signal is the only end allowed; exit status 3 would mean that a save threw.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
        const std::optional<std::string> bytes = ReadBytes(path);
        ASSERT_TRUE(bytes.has_value()) << "round " << round << ": the file is gone";
        // A file cut short in the middle could still hold some text, so it must also parse without
        // a problem and name a device that was really saved.
        const settings::SettingsRead read = ReadSettingsText(*bytes, path);
        ASSERT_FALSE(read.problem) << "round " << round << ": " << *bytes;
        const std::string& device = read.settings.sound.outputDevice;
        ASSERT_TRUE(device == "before" || device.starts_with("device-")) << *bytes;
        // Every child counts from 0 again, so two rounds may end on the same device and leave
        // equal bytes. Such a round is not counted, which makes the figure too low at worst, never
        // too high.
        if (bytes != before)
            ++changed;
    }
    std::printf("%d rounds, %d with the file replaced before the kill\n", round, changed);
    // With fewer, most kills would have come before any save, and the rounds would prove little.
    EXPECT_GT(changed, 20);
}

}  // namespace
