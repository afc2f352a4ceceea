// SPDX-License-Identifier: GPL-3.0-or-later
// "No sound output" is told once an outage, and again after sound has worked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OutageNotice.h"

namespace {

TEST(OutageNotice, ToldOnceUntilSoundWorksAgain)
{
    // Each step: a pass without output for the reason (empty: none known
    // yet), or "works" for an output that opened; what the pass is told.
    struct Step {
        const char* event;
        const char* told;
    };
    const Step steps[] = {
        {"", ""},  // still opening: nothing known, nothing told
        {"the sound output was lost", "No sound output: the sound output was lost"},
        {"the sound output was lost", ""},
        {"unknown reason", ""},  // the same outage, whatever its reason now
        {"works", ""},
        {"unknown reason", "No sound output: unknown reason"},
        {"unknown reason", ""},
    };
    platform::OutageNotice notice;
    for (const Step& step : steps) {
        if (std::string(step.event) == "works") {
            notice.soundWorks();
            EXPECT_FALSE(notice.told());
            continue;
        }
        EXPECT_EQ(notice.tell(step.event), step.told) << step.event;
    }
    EXPECT_TRUE(notice.told());
}

}  // namespace
