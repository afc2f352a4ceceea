// SPDX-License-Identifier: GPL-3.0-or-later
// The one guard of every handler: what escapes is worded and shown, and the
// call returns; nothing is shown when nothing failed.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/UserMessage.h"
#include "presenters/ErrorGuard.h"

namespace {

// Leaves the context out and brackets the source, so an expected text shows whether it went
// through the translator.
std::string Bracketed(const char*, const char* source)
{
    return std::string("[") + source + "]";
}

TEST(ErrorGuard, WordsWhatEscapesAHandlerAndGoesOn)
{
    struct Row {
        const char* what;
        std::function<void()> handler;
        std::vector<std::string> shown;
    };
    // A UserError and the thrown int come out in brackets, so both are worded through the
    // translator. The runtime_error's what() has none: it is shown as it came.
    const Row rows[] = {
        {"nothing fails", [] {}, {}},
        {"a user's message",
         [] { throw platform::UserError(platform::MessageId::UnableToWriteTo, {"/x"}); },
         {"[Unable to write to /x]"}},
        {"another exception",
         [] { throw std::runtime_error("List index out of bounds"); },
         {"List index out of bounds"}},
        {"anything else", [] { throw 42; }, {"[Unknown failure]"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> shown;
        const presenters::ErrorGuard guard(Bracketed, [&](const std::string& text) { shown.push_back(text); });
        // Set only if the handler returns, so it must be true exactly where nothing is shown. A
        // handler that throws is cut short but not the loop around it.
        bool after = false;
        guard([&] {
            row.handler();
            after = true;
        });
        EXPECT_EQ(shown, row.shown) << row.what;
        EXPECT_EQ(after, row.shown.empty()) << row.what;
    }
}

TEST(ErrorGuard, AnErrorBoxThatFailsDoesNotEscapeEither)
{
    // Here showing the error throws as well, from inside the guard's own handling, and that second
    // exception must stop in the guard too.
    const presenters::ErrorGuard guard(Bracketed, [](const std::string&) { throw std::runtime_error("box"); });
    EXPECT_NO_THROW(guard([] { throw std::runtime_error("handler"); }));
}

}  // namespace
