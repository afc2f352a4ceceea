// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeWindow.h"

namespace {

using dialer::testing::DialRig;
using Log = std::vector<std::string>;

class DialNumberTest : public ::testing::Test {
protected:
    DialRig rig;
    dialer::testing::FakeWindow& win = rig.window;
};

TEST_F(DialNumberTest, EmptyDisplayPlaysNothingAndEmptiesLastNumber)
{
    rig.dial.LastNumber = "999";
    rig.dial.DialNumber();
    EXPECT_TRUE(win.log.empty());
    EXPECT_EQ(win.display, "");
    EXPECT_EQ(rig.dial.LastNumber, "");
}

TEST_F(DialNumberTest, EachCharacterPlaysPumpsOnceAndPausesTheSliderSteps)
{
    rig.dial.setDisplayText("12");
    rig.dial.DialNumber();
    EXPECT_EQ(win.log, (Log{"play:1.wav", "msg", "pause:18", "play:2.wav", "msg", "pause:18"}));
    EXPECT_EQ(win.display, "");
    EXPECT_EQ(rig.dial.LastNumber, "12");
    EXPECT_EQ(rig.playedPaths.front(), "/prog/dir/1.wav");
}

TEST_F(DialNumberTest, SoundNamesFollowTheKeyLetters)
{
    struct Row {
        std::string display;
        std::string letters;
    };
    const Row rows[] = {
        {"*+", "HK"},
        {"#", "#"},  // possible from the phone memory
        {"0123456789ABCD", "0123456789ABCD"},
        {"B*0+", "BH0K"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.display);
        DialRig fresh;
        fresh.dial.setDisplayText(row.display);
        fresh.dial.DialNumber();
        EXPECT_EQ(fresh.playedLetters(), row.letters);
        EXPECT_EQ(fresh.dial.LastNumber, row.display);
        EXPECT_EQ(fresh.window.display, "");
    }
}

TEST_F(DialNumberTest, NumberLongerThanTheDisplayIsDialledInFull)
{
    const std::string number = "1234567890ABCD*+1234567890";  // 26, the LED shows 22
    rig.dial.setDisplayText(number);
    rig.dial.DialNumber();
    EXPECT_EQ(rig.playedLetters(), "1234567890ABCDHK1234567890");
    EXPECT_EQ(rig.pauses.size(), number.size());
    EXPECT_EQ(rig.dial.LastNumber, number);
}

TEST_F(DialNumberTest, ClearBetweenTwoTonesSilencesTheRestAndEmptiesLastNumber)
{
    rig.dial.setDisplayText("123");
    win.atRound(1, [&] { rig.entry.SpeedButton19Click(); });
    rig.dial.DialNumber();
    EXPECT_EQ(win.log, (Log{"play:1.wav", "msg", "pause:18"}));
    EXPECT_EQ(rig.dial.LastNumber, "");
    EXPECT_EQ(win.display, "");
}

TEST_F(DialNumberTest, DirectKeyDuringAPassWaitsAndIsDialedAloneAfterIt)
{
    rig.dial.setDisplayText("12");
    rig.entry.SpeedButton20Click();
    win.atRound(1, [&] {
        char key = '3';
        EXPECT_FALSE(rig.entry.FormKeyPress(key));
        // The running pass keeps its number; the key waits for its own pass.
        EXPECT_EQ(win.display, "12");
    });
    rig.dial.DialNumber();
    EXPECT_EQ(win.log, (Log{"play:1.wav", "msg", "pause:18", "play:2.wav", "msg", "pause:18",  // 12
                            "play:3.wav", "msg", "pause:18"}));                                // then 3
    EXPECT_EQ(rig.dial.LastNumber, "3");
    EXPECT_EQ(win.display, "");
    EXPECT_FALSE(rig.dial.running());
}

// Keys typed faster than the tones: each arrives during the message handling
// of the pass before it. Every key sounds exactly once, in the order typed.
TEST_F(DialNumberTest, FastDirectKeysEachSoundOnceInOrder)
{
    rig.entry.SpeedButton20Click();
    const std::string typed = "123456";
    for (int round = 1; round < static_cast<int>(typed.size()); ++round)
        win.atRound(round, [&, round] {
            char key = typed[static_cast<std::size_t>(round)];
            EXPECT_FALSE(rig.entry.FormKeyPress(key));
        });
    char first = typed.front();
    EXPECT_FALSE(rig.entry.FormKeyPress(first));
    EXPECT_EQ(rig.playedLetters(), typed);
    EXPECT_EQ(rig.pauses.size(), typed.size());
    EXPECT_EQ(rig.dial.LastNumber, "6");
    EXPECT_EQ(win.display, "");
}

// A user's own tone file is played in place of the program's; the rest still
// come from the program's folder.
TEST(DialSequenceSounds, UsersOwnToneFileComesFirst)
{
    const std::filesystem::path own =
        std::filesystem::temp_directory_path() / ("kalvoro-own-" + std::to_string(::getpid()));
    std::filesystem::create_directories(own);
    std::ofstream(own / "5.wav") << "RIFF";
    std::filesystem::create_directory(own / "H.wav");  // not a file: ignored
    dialer::testing::FakeWindow window;
    std::vector<std::string> played;
    dialer::DialSequence dial(
        window, [&](const std::string& path) { played.push_back(path); }, "/prog/", [](int) {}, own.string() + "/");
    dial.setDisplayText("5*6");
    dial.DialNumber();
    EXPECT_EQ(played, (std::vector<std::string>{own.string() + "/5.wav", "/prog/H.wav", "/prog/6.wav"}));
    std::filesystem::remove_all(own);
}

TEST_F(DialNumberTest, PassesRunningCountsNestedPassesAndFallsBackToZero)
{
    rig.dial.setDisplayText("12");
    std::vector<int> seen;
    EXPECT_EQ(rig.dial.passesRunning(), 0);
    // Round 1 is the outer pass's; RE/DIAL there starts an inner pass, whose
    // own rounds see two passes; the outer's last round sees one again.
    win.atRound(1, [&] {
        seen.push_back(rig.dial.passesRunning());
        rig.entry.SpeedButton17Click();
    });
    for (int round = 2; round <= 4; ++round)
        win.atRound(round, [&] { seen.push_back(rig.dial.passesRunning()); });
    rig.dial.DialNumber();
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(rig.dial.passesRunning(), 0);

    // A failure inside a step does not leave the count raised.
    rig.dial.setDisplayText("3");
    win.atRound(win.messageRounds + 1, [] { throw std::runtime_error("handler failed"); });
    rig.dial.DialNumber();
    EXPECT_EQ(rig.dial.passesRunning(), 0);
}

TEST_F(DialNumberTest, RedialDuringAPassDialsTheDisplayAsItStands)
{
    rig.dial.setDisplayText("45");
    win.atRound(2, [&] { rig.entry.SpeedButton17Click(); });
    rig.dial.DialNumber();
    // Outer: 4, 5 (its round 2 runs RE/DIAL: redraw, a round, then the inner 4, 5).
    EXPECT_EQ(rig.playedLetters(), "4545");
    EXPECT_EQ(rig.dial.LastNumber, "");
    EXPECT_EQ(win.display, "");
}

TEST_F(DialNumberTest, MovingTheSliderDuringAPassChangesTheFollowingPauses)
{
    rig.dial.setDisplayText("1234");
    win.atRound(2, [&] { win.trackBar = 22; });
    win.atRound(4, [&] { win.trackBar = 15; });
    rig.dial.DialNumber();
    EXPECT_EQ(rig.pauses, (std::vector<int>{18, 22, 22, 15}));
}

TEST_F(DialNumberTest, LengthIsFixedAtTheStartButCharactersAreReadAfresh)
{
    rig.dial.setDisplayText("12");
    win.atRound(1, [&] { rig.dial.setDisplayText("19345"); });
    rig.dial.DialNumber();
    EXPECT_EQ(rig.playedLetters(), "19");
    EXPECT_EQ(rig.dial.LastNumber, "19345");
    EXPECT_EQ(win.display, "");
}

TEST_F(DialNumberTest, FailingPlayDropsTheRestOfThatStepOnly)
{
    rig.dial.setDisplayText("123");
    rig.throwOnPlay = "2.wav";
    rig.dial.DialNumber();
    EXPECT_EQ(win.log, (Log{"play:1.wav", "msg", "pause:18", "play:2.wav", "play:3.wav", "msg", "pause:18"}));
    EXPECT_EQ(rig.dial.LastNumber, "123");
    EXPECT_EQ(win.display, "");
}

TEST_F(DialNumberTest, FailingMessageHandlingIsDroppedWhateverItThrows)
{
    rig.dial.setDisplayText("123");
    win.atRound(1, [] { throw std::runtime_error("handler failed"); });
    win.atRound(2, [] { throw 42; });  // not even an exception class
    rig.dial.DialNumber();
    EXPECT_EQ(win.log, (Log{"play:1.wav", "msg", "play:2.wav", "msg", "play:3.wav", "msg", "pause:18"}));
    EXPECT_EQ(rig.dial.LastNumber, "123");
    EXPECT_EQ(win.display, "");
}

TEST_F(DialNumberTest, FailingPauseIsDropped)
{
    dialer::testing::FakeWindow window;
    std::vector<std::string> played;
    int pauseCalls = 0;
    dialer::DialSequence dial(
        window, [&](const std::string& path) { played.push_back(path); }, "",
        [&](int) {
            ++pauseCalls;
            throw std::logic_error("no clock");
        });
    dial.setDisplayText("*5");
    dial.DialNumber();
    EXPECT_EQ(played, (std::vector<std::string>{"H.wav", "5.wav"}));
    EXPECT_EQ(pauseCalls, 2);
    EXPECT_EQ(dial.LastNumber, "*5");
}

TEST(DialSequenceDefaults, WithoutAPauseFunctionTheRealPauseIsUsed)
{
    dialer::testing::FakeWindow window;
    window.trackBar = 2;
    int plays = 0;
    dialer::DialSequence dial(
        window, [&](const std::string&) { ++plays; }, "/p/");
    dial.setDisplayText("12");
    const auto start = std::chrono::steady_clock::now();
    dial.DialNumber();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_EQ(plays, 2);
}

}  // namespace

// The radio is keyed before a pass's first tone and told when its last has
// played; a pass the radio could not be keyed for sounds nothing but keeps
// its ending, and an empty display keys nothing.
TEST_F(DialNumberTest, EachSoundingPassIsKeyedFirstAndEndedAfterItsLastTone)
{
    struct Row {
        const char* display;
        bool keyed;
        Log log;
    };
    const Row rows[] = {
        {"12", true, {"key", "play:1.wav", "msg", "pause:18", "play:2.wav", "msg", "pause:18", "end"}},
        {"12", false, {"key", "msg", "pause:18", "msg", "pause:18"}},
        {"", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.display) + (row.keyed ? " keyed" : " not keyed"));
        DialRig fresh;
        fresh.dial.setTransmit(
            [&] {
                fresh.window.log.push_back("key");
                return row.keyed;
            },
            [&] { fresh.window.log.push_back("end"); });
        fresh.dial.setDisplayText(row.display);
        fresh.window.log.clear();
        fresh.dial.DialNumber();
        EXPECT_EQ(fresh.window.log, row.log);
        EXPECT_EQ(fresh.dial.LastNumber, row.display);
        EXPECT_EQ(fresh.window.display, "");
    }
}

// Direct-mode keys that come during a pass are passes of their own: each is
// keyed and ended, so the radio stays keyed until the tail after the last.
TEST_F(DialNumberTest, DirectKeysDuringAPassAreEachKeyedAndEnded)
{
    int keyed = 0;
    int ended = 0;
    rig.dial.setTransmit(
        [&] {
            ++keyed;
            return true;
        },
        [&] { ++ended; });
    rig.entry.SpeedButton20Click();
    win.atRound(1, [&] {
        char key = '2';
        EXPECT_FALSE(rig.entry.FormKeyPress(key));
        EXPECT_EQ(ended, 0);
    });
    char first = '1';
    EXPECT_FALSE(rig.entry.FormKeyPress(first));
    EXPECT_EQ(rig.playedLetters(), "12");
    EXPECT_EQ(keyed, 2);
    EXPECT_EQ(ended, 2);
}
