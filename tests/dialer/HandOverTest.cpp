// SPDX-License-Identifier: GPL-3.0-or-later
// A number handed in from another start of the program: shown at once when no
// pass runs; during a pass it waits for the last pass (nested ones and direct
// keys waiting behind it included) to end, the newest one winning, so a pass
// never dials a text that changed under it. One home for both windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeWindow.h"

namespace {

using dialer::testing::DialRig;

TEST(HandOver, ShownAtOnceWhenNoPassRunsAndNeverDialed)
{
    DialRig rig;
    rig.dial.setDisplayText("99");
    rig.dial.handOver("5550123");
    EXPECT_EQ(rig.window.display, "5550123");
    EXPECT_FALSE(rig.dial.handOverWaiting());
    EXPECT_TRUE(rig.played.empty());
}

TEST(HandOver, DuringAPassWaitsForTheLastPassToEnd)
{
    // Each row: what arrives at which message round of a pass of "123", and
    // whether direct mode is on (its key then waits behind the pass).
    struct Arrival {
        int round;
        const char* handed;  // a number handed over, or
        char directKey;      // a key typed in direct mode
    };
    struct Row {
        const char* what;
        std::vector<Arrival> arrivals;
        std::string played;
        std::string lastNumber;
    };
    const Row rows[] = {
        {"one number", {{1, "888", 0}}, "123", "123"},
        {"the newer one wins", {{1, "888", 0}, {2, "777", 0}}, "123", "123"},
        // RE/DIAL between the second and third tone dials the display again
        // inside the pass, which empties it: the outer pass then ends with nothing left.
        {"a nested pass (RE/DIAL) runs first", {{1, "888", 0}, {2, nullptr, 'R'}}, "12123", ""},
        {"a direct key waiting behind the pass runs first", {{1, "888", 0}, {2, nullptr, '5'}}, "1235", "5"},
    };
    for (const Row& row : rows) {
        DialRig rig;
        for (const Arrival& a : row.arrivals)
            rig.window.atRound(a.round, [&rig, a] {
                if (a.handed) {
                    rig.dial.handOver(a.handed);
                } else if (a.directKey == 'R') {
                    rig.entry.SpeedButton17Click();
                } else {
                    rig.entry.SpeedButton20Click();
                    char key = a.directKey;
                    (void)rig.entry.FormKeyPress(key);
                }
                EXPECT_TRUE(rig.dial.handOverWaiting());
            });
        rig.dial.setDisplayText("123");
        rig.dial.DialNumber();
        EXPECT_EQ(rig.playedLetters(), row.played) << row.what;
        EXPECT_EQ(rig.dial.LastNumber, row.lastNumber) << row.what;
        EXPECT_FALSE(rig.dial.running()) << row.what;
        EXPECT_FALSE(rig.dial.handOverWaiting()) << row.what;
        // The last number handed over is shown once all passes have ended.
        const std::string newest = row.arrivals.size() > 1 && row.arrivals[1].handed ? "777" : "888";
        EXPECT_EQ(rig.window.display, newest) << row.what;
    }
}

TEST(HandOver, APassNeverSeesTheHandedNumber)
{
    DialRig rig;
    std::vector<std::string> displayAtPause;
    rig.window.atRound(1, [&] { rig.dial.handOver("888"); });
    rig.window.atRound(2, [&] { displayAtPause.push_back(rig.window.display); });
    rig.window.atRound(3, [&] { displayAtPause.push_back(rig.window.display); });
    rig.dial.setDisplayText("123");
    rig.dial.DialNumber();
    EXPECT_EQ(displayAtPause, (std::vector<std::string>{"123", "123"}));
    EXPECT_EQ(rig.playedLetters(), "123");
    EXPECT_EQ(rig.window.display, "888");
}

}  // namespace
