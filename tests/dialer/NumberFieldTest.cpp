// SPDX-License-Identifier: GPL-3.0-or-later
// The number field's rule: what goes in, typed or pasted, is what typing the
// same characters one by one would have left, within the typing limit.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialer/NumberField.h"

namespace {

// Checks by table what an insertion leaves in the number field, without any window. A row gives
// the text held, the selection as start and length (0 for a bare cursor), the characters coming
// in, and the text and cursor expected. Where the insertion is refused the row expects nullopt,
// and its cursor value is not compared. A second test runs the byte values 1 to 255 through the
// character filter and pins the whole set that it takes.
struct InsertRow {
    const char* what;
    const char* text;
    std::size_t start;
    std::size_t length;
    const char* inserted;
    std::optional<std::string> result;  // nullopt: the field stays as it was
    std::size_t cursor;
};

TEST(NumberField, InsertLeavesWhatTypingWould)
{
    // The room is eight less what stays outside the selection. "1234" leaves four, so "5678" goes
    // in at 2 and the cursor ends at 6; twelve digits with five selected leave seven, so one key
    // fits.
    const InsertRow rows[] = {
        {"keys pass", "", 0, 0, "12B#5*", "12B#5*", 6},
        {"separators and lower case dropped", "", 0, 0, "12-ab", "12", 2},
        {"upper-case letters past D dropped", "", 0, 0, "1E2F3", "123", 3},
        {"blanks, tabs and line ends dropped", "", 0, 0, " 1\t2\r\n3 ", "123", 3},
        {"non-ASCII dropped", "", 0, 0,
         "1\xC3\xA9"
         "2",
         "12", 2},
        {"cut at the limit", "", 0, 0, "1234567890", "12345678", 8},
        {"filtered before it is cut", "", 0, 0, "12-ab345678", "12345678", 8},
        {"in the middle, up to the room left", "1234", 2, 0, "567890", "12567834", 6},
        {"over a selection", "12345", 1, 3, "9", "195", 2},
        {"over a selection, cut to the room it frees", "12345678", 2, 2, "ABC", "12AB5678", 4},
        {"a full field takes nothing", "12345678", 8, 0, "9", std::nullopt, 0},
        {"nothing a key would type: the selection stays", "12345", 1, 3, "xy-", std::nullopt, 0},
        {"a deletion", "12345", 1, 2, "", "145", 1},
        {"a long number: a deletion is kept", "123456789012", 11, 1, "", "12345678901", 11},
        {"a long number takes no key", "123456789012", 12, 0, "3", std::nullopt, 0},
        {"a long number takes no key over a small selection", "123456789012", 4, 1, "0", std::nullopt, 0},
        {"a long number wholly selected: eight keys go in", "123456789012", 0, 12, "987654321098", "98765432", 8},
        {"a long number: a selection leaving seven takes one key", "123456789012", 7, 5, "99", "12345679", 8},
        {"selection past the end clipped", "123", 2, 9, "4", "124", 3},
    };
    for (const InsertRow& row : rows) {
        SCOPED_TRACE(row.what);
        const auto got = dialer::NumberFieldInsert(row.text, row.start, row.length, row.inserted);
        // Both sides must agree on whether there is a result before either is dereferenced; after
        // this, testing got alone is enough.
        ASSERT_EQ(got.has_value(), row.result.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->text, *row.result);
        EXPECT_EQ(got->cursor, row.cursor);
    }
}

TEST(NumberField, TakesTheKeypadCaptionsOnly)
{
    std::string taken;
    // An int counter can reach 256 and end the loop, which an unsigned char could not. The
    // characters are gathered in byte order, hence "#*" before the digits.
    for (int c = 1; c < 256; ++c)
        if (dialer::IsNumberFieldCharacter(char(c)))
            taken += char(c);
    EXPECT_EQ(taken, "#*0123456789ABCD");
}

}  // namespace
