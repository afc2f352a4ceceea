// SPDX-License-Identifier: GPL-3.0-or-later
// MEMORY, from its button or the M key: a pick replaces the display and is
// dialed at once unless it is empty; Cancel leaves the display as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FakeWindow.h"

namespace {

using dialer::testing::DialRig;

TEST(MemoryCommand, APickIsShownAndDialedCancelChangesNothing)
{
    struct Row {
        const char* what;
        std::optional<std::string> pick;
        std::string played;
        std::string lastNumber;
        std::string display;
    };
    const Row rows[] = {
        {"a number", std::string("5550123"), "5550123", "5550123", ""},
        {"an entry without a number", std::string(), "", "77", ""},
        {"Cancel", std::nullopt, "", "77", "99"},
    };
    for (const bool byKey : {false, true}) {
        for (const Row& row : rows) {
            DialRig rig;
            rig.dial.LastNumber = "77";
            rig.dial.setDisplayText("99");
            rig.window.memoryPick = row.pick;
            if (byKey) {
                char key = 'm';
                if (rig.entry.FormKeyPress(key))
                    rig.entry.SpeedButton18Click();
            } else {
                rig.entry.SpeedButton18Click();
            }
            EXPECT_EQ(rig.window.memoryShown, 1) << row.what;
            EXPECT_EQ(rig.playedLetters(), row.played) << row.what;
            EXPECT_EQ(rig.dial.LastNumber, row.lastNumber) << row.what;
            EXPECT_EQ(rig.window.display, row.display) << row.what;
        }
    }
}

}  // namespace
