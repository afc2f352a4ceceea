// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "dialer/KeyCodes.h"
#include "dialer/Keypad.h"

namespace {

using dialer::testing::DialRig;

// One user action on the main window.
struct Input {
    // apply() reads value for Click, Type, Down and Slide; the ReDial, Clear and Direct helpers
    // leave it at 0 because their handlers take no argument.
    enum class Kind { Click, Type, Down, ReDial, Clear, Direct, Slide } kind;
    // Type: the character; Down: the key code; Slide: the position; Click: the place on the pad
    std::size_t value = 0;
};

// A click on the keypad key at that place of the pad (row by row).
Input ClickAt(std::size_t index)
{
    return {Input::Kind::Click, index};
}
// A click on the keypad key whose caption is c.
Input Click(char c)
{
    for (std::size_t i = 0; i < dialer::kKeypad.size(); ++i)
        if (dialer::kKeypad[i].caption == c)
            return ClickAt(i);
    // An unknown caption marks the test as failed but does not end it. The index returned is one
    // past the last place on the pad, which the rows below expect to add nothing.
    ADD_FAILURE() << "no key " << c;
    return ClickAt(dialer::kKeypad.size());
}
Input Type(char c)
{
    // Going through unsigned char keeps a character above 0x7F from being sign-extended into a
    // huge size_t; apply() turns it back into the same char.
    return {Input::Kind::Type, static_cast<unsigned char>(c)};
}
Input Down(int key)
{
    return {Input::Kind::Down, static_cast<std::size_t>(key)};
}
Input ReDial()
{
    return {Input::Kind::ReDial};
}
Input Clear()
{
    return {Input::Kind::Clear};
}
Input Direct()
{
    return {Input::Kind::Direct};
}
Input Slide(int position)
{
    return {Input::Kind::Slide, static_cast<std::size_t>(position)};
}

// Applies one input; counts in `memory` the keys that asked for the MEMORY command.
void apply(DialRig& rig, const Input& in, int& memory)
{
    switch (in.kind) {
    case Input::Kind::Click: rig.entry.SpeedButton1Click(in.value); break;
    case Input::Kind::Type: {
        // FormKeyPress takes the key by reference and may change it ('a' comes back as 'A'), so it
        // needs a variable of its own.
        char key = static_cast<char>(in.value);
        // A true result asks the caller to run the MEMORY command. Here it is counted and not
        // carried out, so typing 1, m, M ends with display "1" and a count of 2.
        if (rig.entry.FormKeyPress(key))
            ++memory;
        break;
    }
    case Input::Kind::Down: rig.entry.FormKeyDown(static_cast<int>(in.value)); break;
    case Input::Kind::ReDial: rig.entry.SpeedButton17Click(); break;
    case Input::Kind::Clear: rig.entry.SpeedButton19Click(); break;
    case Input::Kind::Direct: rig.entry.SpeedButton20Click(); break;
    case Input::Kind::Slide:
        // The handler gets no argument, so the new position has to be in the window before the
        // call: 23 must then give the label "23ms".
        rig.window.trackBar = static_cast<int>(in.value);
        rig.entry.TrackBarChange();
        break;
    }
}

// The defaults are the state of a window nobody has touched, so a row names just what differs from
// it. Designated initializers have to follow the order of declaration, so reordering these fields
// breaks rows such as {.lastNumber, .played, .direct}.
struct Expected {
    std::string display = {};
    std::string lastNumber = {};
    std::string played = {};  // key letters of the played sounds, in order
    bool direct = false;
    // This agrees with the "pause:18" that the log tests below expect from an untouched slider.
    std::string speed = "18ms";
    int memory = 0;
    int closed = 0;
};

// One table row; name becomes both the printed parameter and, through rowName(), part of the
// test's name.
struct Row {
    const char* name;
    std::vector<Input> inputs;
    Expected expected;

    // Lets a failing row name itself instead of dumping its bytes.
    friend void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
};

namespace vk = dialer::vk;

// How a row plays out: in "redial dials the display, not the last number", 9 and Enter play "9"
// and empty the display, the click shows "4", and ReDial plays that, giving "94". In "direct after
// typing dials all", 1 and 2 wait until the 3 arrives; a last number of "123" shows that they went
// out in one pass.
const std::vector<Row>& rows()
{
    // Built on the first call and kept for the whole run, so the reference handed out stays valid.
    // Click() searches dialer::kKeypad while the table is being built.
    static const std::vector<Row> table = {
        {"keypad appends", {Click('5'), Click('5'), Click('0')}, {.display = "550"}},
        {"keypad hash enters plus", {Click('#'), Click('*'), Click('D')}, {.display = "+*D"}},
        {"keypad key by its place on the pad", {ClickAt(3), ClickAt(14), ClickAt(15)}, {.display = "A+D"}},
        {"place outside the pad adds nothing", {Click('1'), ClickAt(16), ClickAt(1000)}, {.display = "1"}},
        {"typed lower case becomes upper", {Type('a'), Type('b'), Type('c'), Type('d')}, {.display = "ABCD"}},
        {"typed accepted keys", {Type('7'), Type('*'), Type('+'), Type('0'), Type('C')}, {.display = "7*+0C"}},
        {"typed others change nothing",
         {Type('#'), Type('E'), Type('e'), Type('x'), Type(' '), Type('\r')},
         {.display = ""}},
        {"m runs memory", {Type('1'), Type('m'), Type('M')}, {.display = "1", .memory = 2}},
        {"enter with nothing to dial", {Down(vk::Return)}, {}},
        {"enter dials and redials",
         {Type('1'), Type('2'), Type('3'), Down(vk::Return), Down(vk::Return)},
         {.lastNumber = "123", .played = "123123"}},
        {"redial after enter",
         {Type('1'), Type('2'), Type('3'), Down(vk::Return), ReDial()},
         {.lastNumber = "123", .played = "123123"}},
        {"redial dials the display, not the last number",
         {Type('9'), Down(vk::Return), Click('4'), ReDial()},
         {.lastNumber = "4", .played = "94"}},
        {"clear keeps last number",
         {Type('1'), Type('2'), Down(vk::Return), Type('4'), Clear()},
         {.lastNumber = "12", .played = "12"}},
        {"clear then redial dials the last number",
         {Type('1'), Type('2'), Down(vk::Return), Type('4'), Clear(), ReDial()},
         {.lastNumber = "12", .played = "1212"}},
        {"delete clears", {Type('1'), Type('2'), Down(vk::Delete)}, {}},
        {"escape closes whatever the display",
         {Type('1'), Type('2'), Down(vk::Escape)},
         {.display = "12", .closed = 1}},
        {"other key codes do nothing", {Type('1'), Down(38), Down(40), Down(0)}, {.display = "1"}},
        {"direct dials each key",
         {Direct(), Type('1'), Type('2')},
         {.lastNumber = "2", .played = "12", .direct = true}},
        {"direct keypad hash", {Direct(), Click('#')}, {.lastNumber = "+", .played = "K", .direct = true}},
        {"direct after typing dials all",
         {Type('1'), Type('2'), Direct(), Type('3')},
         {.lastNumber = "123", .played = "123", .direct = true}},
        {"direct twice is off again", {Direct(), Direct(), Type('5')}, {.display = "5"}},
        {"direct m does not dial", {Direct(), Type('m')}, {.direct = true, .memory = 1}},
        {"slider label", {Slide(23)}, {.speed = "23ms"}},
        {"slider ends", {Slide(25), Slide(15)}, {.speed = "15ms"}},
    };
    return table;
}

class NumberEntryTable : public ::testing::TestWithParam<Row> {};

// Each row gets a fresh DialRig, so no display, last number or mode carries over from one row to
// the next.
TEST_P(NumberEntryTable, EndsInTheExpectedState)
{
    const Row& row = GetParam();
    DialRig rig;
    int memory = 0;
    for (const auto& in : row.inputs)
        apply(rig, in, memory);
    const Expected& want = row.expected;
    EXPECT_EQ(rig.window.display, want.display);
    EXPECT_EQ(rig.dial.LastNumber, want.lastNumber);
    EXPECT_EQ(rig.playedLetters(), want.played);
    EXPECT_EQ(rig.dial.displayText(), want.display) << "what is shown is what is held";
    EXPECT_EQ(rig.entry.directMode(), want.direct);
    // The mode and the mark that shows it are held in different objects, so both are compared with
    // the row.
    EXPECT_EQ(rig.window.directShown, want.direct);
    EXPECT_EQ(rig.window.speedCaption, want.speed);
    EXPECT_EQ(memory, want.memory);
    EXPECT_EQ(rig.window.closeCount, want.closed);
}

// GoogleTest wants test names of letters, digits and underscores, unique in the suite: "m runs
// memory" becomes "m_runs_memory". Two row names that differ just in punctuation would collide.
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Handlers, NumberEntryTable, ::testing::ValuesIn(rows()), rowName);

TEST(NumberEntry, KeyPressPassesTheCharacterOnChangedOnlyForLowerAToD)
{
    struct KeyRow {
        char in;
        char out;
    };
    // The e stays small because the letters on the pad end at D, and m stays as typed although it
    // asks for MEMORY.
    const KeyRow keys[] = {{'a', 'A'}, {'d', 'D'}, {'e', 'e'}, {'B', 'B'}, {'5', '5'},
                           {'m', 'm'}, {'+', '+'}, {'#', '#'}, {'z', 'z'}};
    for (const auto& k : keys) {
        SCOPED_TRACE(std::string(1, k.in));
        DialRig rig;
        char key = k.in;
        (void)rig.entry.FormKeyPress(key);
        EXPECT_EQ(key, k.out);
    }
}

TEST(NumberEntry, RedialShowsTheNumberBeforeThePassButEnterDoesNot)
{
    DialRig rig;
    rig.dial.LastNumber = "7";
    rig.entry.SpeedButton17Click();
    // The display is empty, so redial first puts "7" into it, redraws and lets one message round
    // pass; the play, round and pause of the pass itself follow.
    EXPECT_EQ(rig.window.log, (std::vector<std::string>{"redraw", "msg", "play:7.wav", "msg", "pause:18"}));

    DialRig enter;
    enter.dial.LastNumber = "7";
    enter.entry.FormKeyDown(vk::Return);
    // From the same starting state Enter logs the pass alone, without the redraw and the extra
    // round.
    EXPECT_EQ(enter.window.log, (std::vector<std::string>{"play:7.wav", "msg", "pause:18"}));
}

TEST(NumberEntry, RedialSeesTheRestoredNumberInItsMessageRound)
{
    DialRig rig;
    rig.dial.LastNumber = "88";
    std::string shown;
    // The display is read inside the first message round because the pass has emptied it again by
    // the time the click returns.
    rig.window.atRound(1, [&] { shown = rig.window.display; });
    rig.entry.SpeedButton17Click();
    EXPECT_EQ(shown, "88");
}

TEST(NumberEntry, TheDirectMarkIsShownWithEveryChangeOfTheMode)
{
    DialRig rig;
    std::vector<bool> shown;
    // Three presses go on, off, on. The odd count leaves direct mode on, which the key click after
    // the loop needs to be dialed at once.
    for (int press = 0; press < 3; ++press) {
        rig.entry.SpeedButton20Click();
        shown.push_back(rig.window.directShown);
        EXPECT_EQ(rig.window.directShown, rig.entry.directMode());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    rig.entry.SpeedButton1Click(6);  // the "6" key
    EXPECT_EQ(rig.playedLetters(), "6");
}

// One key in direct mode asks the window for no more than it must: show the
// key, one round of messages, the delay, then show the emptied display.
TEST(NumberEntry, ADirectModeKeyMakesFourCallsIntoTheWindow)
{
    DialRig rig;
    rig.entry.SpeedButton20Click();
    // The count and the log are emptied after the mode is switched on, so that the button's own
    // work is not counted as the key's.
    rig.window.calls = 0;
    rig.window.log.clear();
    std::vector<std::string> shownDisplays;
    // Sampled during the round, since the display is empty again once FormKeyPress returns.
    rig.window.atRound(1, [&] { shownDisplays.push_back(rig.window.display); });
    char key = '7';
    EXPECT_FALSE(rig.entry.FormKeyPress(key));
    // The count and the log measure different things: the two display changes are counted but not
    // logged, and the played sound is logged but is not among the four.
    EXPECT_EQ(rig.window.calls, 4);
    EXPECT_EQ(shownDisplays, (std::vector<std::string>{"7"}));
    EXPECT_EQ(rig.window.display, "");
    EXPECT_EQ(rig.window.log, (std::vector<std::string>{"play:7.wav", "msg", "pause:18"}));
}

}  // namespace
