// SPDX-License-Identifier: GPL-3.0-or-later
// Keying through Hamlib itself: its dummy rig keyed by CAT command, and what
// a CM108 adapter that is not there, or a model Hamlib does not know, says.
#include <gtest/gtest.h>

#include <string>

#include "radio/Keyer.h"

namespace {

radio::PttSettings keying(const char* text)
{
    return std::get<radio::PttSettings>(radio::ReadKeying(text));
}

TEST(HamlibKeyer, TheDummyRigIsKeyedAndReleasedByCat)
{
    std::string why;
    auto keyer = radio::MakeKeyer(keying("hamlib:1:/dev/null"), why);
    ASSERT_TRUE(keyer) << why;
    EXPECT_EQ(keyer->open(), "");
    EXPECT_EQ(keyer->set(true), "");
    EXPECT_EQ(keyer->set(false), "");
}

TEST(HamlibKeyer, WhatCannotBeOpenedSaysWhy)
{
    const struct {
        const char* keying;
        const char* why;
    } cases[] = {
        {"cm108:/nonexistent/hidraw9", "Hamlib cannot open /nonexistent/hidraw9: IO error"},
        {"hamlib:99999999:/dev/null", "Hamlib knows no rig model 99999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keying);
        std::string why;
        auto keyer = radio::MakeKeyer(keying(c.keying), why);
        ASSERT_TRUE(keyer) << why;
        EXPECT_EQ(keyer->open(), c.why);
        EXPECT_NE(keyer->set(true), "");
    }
}

}  // namespace
