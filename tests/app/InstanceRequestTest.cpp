// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/InstanceRequest.h"

namespace {

using instance::Request;
using Kind = instance::Request::Kind;

// Checks the one-line text form of a Request in both directions. The first test gives
// ParseRequest() lines to take or refuse, the second sends requests through FormatRequest() and
// back. The line break belongs to the formatted line only; the parser gets the line without it.
struct RequestRow {
    std::string line;
    std::optional<Request> request;
};

TEST(InstanceRequest, ReadsOnlyShortWellFormedLines)
{
    // A default Request is "show". The row with a NUL passes its length, 8, since the string would
    // otherwise end at the NUL; its literal is split because "\02" would be read as one octal
    // escape.
    const RequestRow rows[] = {
        {"show", Request{}},
        {"dial 5550123", Request{Kind::Dial, "5550123"}},
        {"dial *31+ABCD", Request{Kind::Dial, "*31+ABCD"}},
        {"dial " + std::string(1024, '9'), Request{Kind::Dial, std::string(1024, '9')}},
        // Exactly the display text the keypad types, nothing more, nothing less.
        {"dial " + std::string(1025, '9'), std::nullopt},
        {"dial ", std::nullopt},
        {"dial", std::nullopt},
        {"dial 555 0123", std::nullopt},
        {"dial 555-0123", std::nullopt},
        {"dial tel:5550123", std::nullopt},
        {"dial abc", std::nullopt},
        {"dial 12#", std::nullopt},
        {"dial 12\r", std::nullopt},
        {std::string("dial 1\0"
                     "2",
                     8),
         std::nullopt},
        {"dial  12", std::nullopt},
        {"DIAL 12", std::nullopt},
        {"show ", std::nullopt},
        {"show\r", std::nullopt},
        {"Show", std::nullopt},
        {"", std::nullopt},
        {"run /bin/sh", std::nullopt},
    };
    for (const RequestRow& row : rows) {
        SCOPED_TRACE("line \"" + row.line.substr(0, 40) + "\"");
        EXPECT_EQ(instance::ParseRequest(row.line), row.request);
    }
}

TEST(InstanceRequest, WhatIsSentIsReadBackAsTheSameRequest)
{
    // 1024 characters is the longest dial text the parser takes, so the last request tests the
    // size limit at its fullest.
    const Request requests[] = {Request{}, Request{Kind::Dial, "0"}, Request{Kind::Dial, std::string(1024, '+')}};
    for (const Request& request : requests) {
        const std::string line = instance::FormatRequest(request);
        // Stops the test here, as back() and size() - 1 below need a line that is not empty.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        EXPECT_LE(line.size(), instance::kMaxRequestBytes);
        EXPECT_EQ(instance::ParseRequest(std::string_view(line).substr(0, line.size() - 1)), request);
    }
}

}  // namespace
