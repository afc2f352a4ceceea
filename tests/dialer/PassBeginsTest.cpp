// SPDX-License-Identifier: GPL-3.0-or-later
// The hook a dial pass calls before its first tone (where the program says
// that there is no sound output).
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeWindow.h"

namespace {

using dialer::testing::DialRig;

// Runs one dial pass per case with a hook that writes "begin" into the same log as the window, so
// a single comparison shows both that the hook ran once and that it came before the first tone. A
// case may let the hook throw, and the pass must still play its tones. With an empty display the
// log must stay empty.
struct PassBeginsCase {
    const char* name;
    std::string display;
    bool hookThrows;
    std::vector<std::string> expectedLog;
};

const PassBeginsCase kCases[] = {
    {"BeforeTheFirstTone", "12", false, {"begin", "play:1.wav", "msg", "pause:18", "play:2.wav", "msg", "pause:18"}},
    {"AFailingHookDoesNotStopThePass", "3", true, {"begin", "play:3.wav", "msg", "pause:18"}},
    {"NotForAnEmptyDisplay", "", false, {}},
};

void PrintTo(const PassBeginsCase& c, std::ostream* os)
{
    *os << c.name;
}

class PassBegins : public ::testing::TestWithParam<PassBeginsCase> {};

TEST_P(PassBegins, IsToldOncePerPass)
{
    const PassBeginsCase& c = GetParam();
    DialRig rig;
    rig.dial.setDisplayText(c.display);
    rig.dial.setPassBegins([&] {
        rig.window.log.push_back("begin");
        // Thrown after the log entry, so a failing hook still leaves its "begin" to be seen.
        if (c.hookThrows)
            throw std::runtime_error("no sound");
    });
    rig.dial.DialNumber();
    EXPECT_EQ(rig.window.log, c.expectedLog);
    // For the empty display this means that the last number stays empty too.
    EXPECT_EQ(rig.dial.LastNumber, c.display);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassBegins, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PassBeginsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
