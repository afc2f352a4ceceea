// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialer/TelNumber.h"

namespace {

struct TelRow {
    std::string text;
    std::optional<std::string> number;  // nullopt: not a number to dial
};

TEST(TelNumber, TurnsOutsideTextIntoWhatTheKeypadCouldType)
{
    const std::string longDigits(200, '7');
    const TelRow rows[] = {
        // Visual separators and the scheme in any case.
        {"tel:555-0123", "5550123"},
        {"TEL:555.0123", "5550123"},
        {"Tel:(555) 012-3", "5550123"},
        {"555-0123", "5550123"},
        {"tel:555%200123", "5550123"},
        // The hash: written, percent-encoded in either case, always the keypad's "+".
        {"tel:*31#", "*31+"},
        {"tel:*31%23", "*31+"},
        {"tel:%2a31%23", "*31+"},
        {"#", "+"},
        // Parameters go; an encoded ";" does not start them.
        {"tel:7042;phone-context=example.com", "7042"},
        {"tel:863-1234;phone-context=+1-914-555", "8631234"},
        {"tel:1234;ext=5;isub=9", "1234"},
        {"tel:12%3B4", std::nullopt},
        // One leading "+" is the international prefix; any other "+" is no key.
        {"tel:+1-201-555-0123", "12015550123"},
        {"+49 (30) 1234", "49301234"},
        {" +1 555", "1555"},
        {"++1", std::nullopt},
        {"tel:1+2", std::nullopt},
        // Letters A-D in either case, shown in capitals; other letters are not keys.
        {"tel:a1b2c3d4", "A1B2C3D4"},
        {"abcd", "ABCD"},
        {"tel:1-800-FLOWERS", std::nullopt},
        {"tel:e", std::nullopt},
        // Empty, bad, or not a telephone number at all.
        {"", std::nullopt},
        {"tel:", std::nullopt},
        {"tel:+", std::nullopt},
        {"tel:;phone-context=x", std::nullopt},
        {"- . ( )", std::nullopt},
        {"tel:12%", std::nullopt},
        {"tel:12%2", std::nullopt},
        {"tel:12%zz", std::nullopt},
        {"tel:12%0A3", std::nullopt},
        {"tel:12\t3", std::nullopt},
        {"tel:12/3", std::nullopt},
        {"tel://123", std::nullopt},
        {"mailto:123", std::nullopt},
        {"tel:12%C3%A93", std::nullopt},
        {"12\xC3\xA9", std::nullopt},
        {std::string("12\0"
                     "3",
                     4),
         std::nullopt},
        // Longer than the display: kept whole. Beyond the cap: refused unread.
        {"tel:" + longDigits, longDigits},
        {std::string(1024, '1'), std::string(1024, '1')},
        {std::string(1025, '1'), std::nullopt},
        {"tel:" + std::string(1020, '-') + "1", std::nullopt},
    };
    for (const TelRow& row : rows) {
        SCOPED_TRACE("text \"" + row.text.substr(0, 60) + "\" (" + std::to_string(row.text.size()) + " bytes)");
        EXPECT_EQ(dialer::TelNumber(row.text), row.number);
    }
}

struct ExcerptRow {
    std::string text;
    std::size_t maxChars;
    std::string shown;
};

TEST(TelNumber, ErrorTextEchoesInputPrintableAndShort)
{
    const ExcerptRow rows[] = {
        {"tel:1-800-FLOWERS", 48, "tel:1-800-FLOWERS"},
        {"12\n3\x1b[2J", 48, "12\\x0A3\\x1B[2J"},
        {"caf\xC3\xA9", 48, "caf\\xC3\\xA9"},
        {std::string(1, '\x7F'), 48, "\\x7F"},
        {std::string(100, 'x'), 10, std::string(10, 'x') + "..."},
        {std::string(10, 'x'), 10, std::string(10, 'x')},
        {"", 10, ""},
    };
    for (const ExcerptRow& row : rows) {
        SCOPED_TRACE("shown as \"" + row.shown + "\"");
        EXPECT_EQ(dialer::PrintableExcerpt(row.text, row.maxChars), row.shown);
    }
}

}  // namespace
