// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialer/CommandLineNumber.h"
#include "dialer/TelNumber.h"

namespace {

using dialer::IsDisplayText;
using dialer::ReadCommandLineNumber;

TEST(CommandLineNumber, ABlankArgumentAsksForNothing)
{
    for (const std::string blank : {"", " ", "  \t ", "\r\n"}) {
        const auto read = ReadCommandLineNumber(blank);
        EXPECT_FALSE(read.number) << "'" << blank << "'";
        EXPECT_EQ(read.refused, "") << "'" << blank << "'";
    }
}

TEST(CommandLineNumber, ANumberBecomesDisplayTextOnce)
{
    // The hash of a link or a typed number is the keypad's "+" in the display.
    EXPECT_EQ(ReadCommandLineNumber("tel:*21*555%23").number, "*21*555+");
    EXPECT_EQ(ReadCommandLineNumber("#31#5550123").number, "+31+5550123");
    EXPECT_EQ(ReadCommandLineNumber("tel:+1-555-0123").number, "15550123");
    EXPECT_EQ(ReadCommandLineNumber(" 555 0123 ").number, "5550123");
    EXPECT_EQ(ReadCommandLineNumber("tel:*21*555%23").refused, "");
}

TEST(CommandLineNumber, WhatIsNoNumberIsEchoedPrintably)
{
    const auto read = ReadCommandLineNumber("call\x01me");
    EXPECT_FALSE(read.number);
    EXPECT_EQ(read.refused, "call\\x01me");
    EXPECT_EQ(ReadCommandLineNumber("++1").refused, "++1");
}

TEST(CommandLineNumber, DisplayTextIsWhatTheKeypadTypes)
{
    // What the command line made of a number is display text, and stays so
    // when it is handed to a running window: it is never read as a number again.
    for (const std::string argument : {"tel:*21*555%23", "#31#5550123", "tel:ab#cd", "+1 (555) 0123"}) {
        const auto read = ReadCommandLineNumber(argument);
        ASSERT_TRUE(read.number) << argument;
        EXPECT_TRUE(IsDisplayText(*read.number)) << argument;
    }
    EXPECT_TRUE(IsDisplayText("0123456789ABCD*+"));
    EXPECT_TRUE(IsDisplayText(std::string(dialer::kMaxTelText, '5')));
    EXPECT_FALSE(IsDisplayText(std::string(dialer::kMaxTelText + 1, '5')));
    EXPECT_FALSE(IsDisplayText(""));
    EXPECT_FALSE(IsDisplayText("#1"));  // the key's caption, not what it shows
    EXPECT_FALSE(IsDisplayText("12a"));
    EXPECT_FALSE(IsDisplayText("1 2"));
    EXPECT_FALSE(IsDisplayText(std::string("1\0"
                                           "2",
                                           3)));
}

}  // namespace
