// SPDX-License-Identifier: GPL-3.0-or-later
// The keying's one text (--ptt and the settings file's Keying), the [Radio]
// section's keys both ways, and the command line's keying options.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "radio/PttSettings.h"

namespace {

using radio::PttError;
using radio::PttMethod;
using radio::PttProblem;
using radio::PttSettings;

// One accepted text with the fields it must give. A field the text does not mention must hold its
// default, 0 for rigModel and 3 for gpio.
struct KeyingCase {
    const char* text;
    PttMethod method;
    const char* port;
    int rigModel;
    int gpio;
    const char* written;  // KeyingText of what was read
};

TEST(Keying, EachMethodIsReadWithWhereItIsReachedAndWrittenBackAlike)
{
    // Only the text after the method, and for hamlib after the model, is the port, so
    // "hamlib:2:rig.local:4532" gives model 2 and keeps the colon in "rig.local:4532". The written
    // form differs from the input in one row: a cm108 without a pin is written with its default,
    // ":3".
    const KeyingCase cases[] = {
        {"none", PttMethod::None, "", 0, 3, "none"},
        {"rigctld:localhost:4532", PttMethod::Rigctld, "localhost:4532", 0, 3, "rigctld:localhost:4532"},
        {"rigctld:127.0.0.1:1", PttMethod::Rigctld, "127.0.0.1:1", 0, 3, "rigctld:127.0.0.1:1"},
        {"rigctld:[::1]:65535", PttMethod::Rigctld, "[::1]:65535", 0, 3, "rigctld:[::1]:65535"},
        {"hamlib:1035:/dev/ttyUSB0", PttMethod::Hamlib, "/dev/ttyUSB0", 1035, 3, "hamlib:1035:/dev/ttyUSB0"},
        {"hamlib:2:rig.local:4532", PttMethod::Hamlib, "rig.local:4532", 2, 3, "hamlib:2:rig.local:4532"},
        {"rts:/dev/ttyUSB0", PttMethod::Rts, "/dev/ttyUSB0", 0, 3, "rts:/dev/ttyUSB0"},
        {"dtr:COM3", PttMethod::Dtr, "COM3", 0, 3, "dtr:COM3"},
        {"cm108:/dev/hidraw0", PttMethod::Cm108, "/dev/hidraw0", 0, 3, "cm108:/dev/hidraw0:3"},
        {"cm108:/dev/hidraw1:4", PttMethod::Cm108, "/dev/hidraw1", 0, 4, "cm108:/dev/hidraw1:4"},
    };
    for (const KeyingCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = radio::ReadKeying(c.text);
        // An assertion and not an expectation, since std::get on the other alternative would throw
        // and end the test without comparing anything.
        ASSERT_TRUE(std::holds_alternative<PttSettings>(read));
        const PttSettings& s = std::get<PttSettings>(read);
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.rigModel, c.rigModel);
        EXPECT_EQ(s.gpio, c.gpio);
        EXPECT_EQ(radio::KeyingText(s), c.written);
    }
}

TEST(Keying, WhatNamesNoMethodOrPlaceIsRefusedWithTheValue)
{
    // Near misses of the accepted forms: ports just outside 1 to 65535, an empty or malformed
    // host, an unclosed bracket, a model that is 0 or no number, a missing device, cm108 pins 0
    // and 9, and a method in capitals. Each text must fail by itself, so a new accepted form must
    // not let one of them through.
    const char* refused[] = {
        "rigctld",
        "rigctld:host",
        "rigctld:host:0",
        "rigctld:host:65536",
        "rigctld::4532",
        "rigctld:-x:1",
        "rigctld:a b:1",
        "rigctld:[::1:4532",
        "hamlib:x:/dev/ttyS0",
        "hamlib:0:/dev/ttyS0",
        "hamlib:1035",
        "hamlib:1035:",
        "rts:",
        "dtr:a\nb",
        "cm108:",
        "cm108:/dev/hidraw0:9",
        "cm108:/dev/hidraw0:0",
        "gpio:4",
        "RTS:/dev/ttyS0",
        "serial",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        const auto read = radio::ReadKeying(text);
        ASSERT_TRUE(std::holds_alternative<PttError>(read));
        EXPECT_EQ(std::get<PttError>(read).problem, PttProblem::BadKeying);
        // The message has exactly one argument, the refused value. The size is asserted because
        // front() needs an element.
        ASSERT_EQ(std::get<PttError>(read).args.size(), 1u);
    }
    // A line break is shown, not printed.
    EXPECT_EQ(std::get<PttError>(radio::ReadKeying("dtr:a\nb")).args.front(), "dtr:a\\x0Ab");
}

// Uses values that differ from the defaults, so a key that is not written or not read makes the
// comparison fail. Lead-in 0 and tail 2000 are both accepted here, while the tests below refuse -1
// for the tail and 2001 for the lead-in.
TEST(RadioSection, WrittenKeysReadBackToTheSameSettings)
{
    PttSettings s;
    s.method = PttMethod::Dtr;
    s.port = "/dev/ttyACM0";
    s.invert = true;
    s.leadInMs = 0;
    s.tailMs = 2000;
    s.timeOutS = 180;
    // Collected into a map because that is what ReadPttSettings takes, the same shape as a section
    // of named keys.
    std::map<std::string, std::string> keys;
    for (const auto& [key, value] : radio::WritePttSettings(s))
        keys[key] = value;
    EXPECT_EQ(keys.at("Keying"), "dtr:/dev/ttyACM0");
    EXPECT_EQ(keys.at("Invert"), "1");
    std::vector<PttError> problems;
    EXPECT_EQ(radio::ReadPttSettings(keys, &problems), s);
    EXPECT_TRUE(problems.empty());
    // Nothing written: the defaults, keying nothing.
    EXPECT_EQ(radio::ReadPttSettings({}), PttSettings{});
}

// One bad value does not stop the reading: the other keys are still looked at, and each failure
// leaves its own field at the default.
TEST(RadioSection, AValueThatCannotBeReadKeepsItsDefaultAndIsNamed)
{
    const std::map<std::string, std::string> keys = {
        {"Keying", "rigctld:localhost"}, {"Invert", "yes"}, {"LeadIn", "2001"}, {"Tail", "-1"}, {"TimeOut", "0"},
        {"Unknown", "kept out"},
    };
    std::vector<PttError> problems;
    EXPECT_EQ(radio::ReadPttSettings(keys, &problems), PttSettings{});
    // The order is part of the comparison. Keying comes before Invert although the map sorts
    // Invert first, so the problems follow the reader's order and not the map's. A bad Invert is
    // reported as BadKeying, and the unknown key is not reported at all.
    const std::vector<PttError> expected = {
        {PttProblem::BadKeying, {"rigctld:localhost"}},
        {PttProblem::BadKeying, {"yes"}},
        {PttProblem::BadLeadIn, {"2001"}},
        {PttProblem::BadTail, {"-1"}},
        {PttProblem::BadTimeOut, {"0"}},
    };
    EXPECT_EQ(problems, expected);
}

TEST(PttOptions, AreTakenOutOfTheCommandLineOverTheSettingsFilesChoice)
{
    // Stands for what the settings file chose. Its tail of 250 shows below whether a field came
    // from the file or from the command line.
    PttSettings fromFile;
    fromFile.method = PttMethod::Rigctld;
    fromFile.port = "radio:4532";
    fromFile.tailMs = 250;

    const auto none = radio::ReadPttOptions({"--send", "123"}, fromFile);
    ASSERT_TRUE(std::holds_alternative<radio::PttOptions>(none));
    // Without a keying option there are no settings in the result, which is how a caller can tell
    // that nothing was overridden, and the other arguments come back in order.
    EXPECT_FALSE(std::get<radio::PttOptions>(none).settings);
    EXPECT_EQ(std::get<radio::PttOptions>(none).rest, (std::vector<std::string>{"--send", "123"}));

    // Keying options are mixed with others and use both spellings, "--lead-in=0" and "--tail 40".
    // Each is removed together with its value, so only "--send 12" remains, and the given tail of
    // 40 replaces the file's 250.
    const auto given = radio::ReadPttOptions({"--ptt", "rts:/dev/ttyS1", "--send", "12", "--ptt-invert", "--lead-in=0",
                                              "--tail", "40", "--ptt-timeout", "5"},
                                             fromFile);
    ASSERT_TRUE(std::holds_alternative<radio::PttOptions>(given));
    const radio::PttOptions& o = std::get<radio::PttOptions>(given);
    EXPECT_EQ(o.rest, (std::vector<std::string>{"--send", "12"}));
    ASSERT_TRUE(o.settings);
    EXPECT_EQ(o.settings->method, PttMethod::Rts);
    EXPECT_EQ(o.settings->port, "/dev/ttyS1");
    EXPECT_TRUE(o.settings->invert);
    EXPECT_EQ(o.settings->leadInMs, 0);
    EXPECT_EQ(o.settings->tailMs, 40);
    EXPECT_EQ(o.settings->timeOutS, 5);

    // Only the timing given: the file's method, with it.
    const auto timing = radio::ReadPttOptions({"--lead-in", "500", "--send", "1"}, fromFile);
    ASSERT_TRUE(std::get<radio::PttOptions>(timing).settings);
    EXPECT_EQ(std::get<radio::PttOptions>(timing).settings->port, "radio:4532");
    EXPECT_EQ(std::get<radio::PttOptions>(timing).settings->leadInMs, 500);
    EXPECT_EQ(std::get<radio::PttOptions>(timing).settings->tailMs, 250);

    // After "--" nothing is an option.
    const auto ended = radio::ReadPttOptions({"--", "--ptt", "none"}, {});
    EXPECT_FALSE(std::get<radio::PttOptions>(ended).settings);
}

TEST(PttOptions, AValueOutOfRangeIsRefusedWithIt)
{
    // The error carries the value alone, without the option's name, in either spelling:
    // "--lead-in=-5" gives "-5". The time-out is refused at 0 and at 601, so both ends of its
    // range are held.
    const struct {
        std::vector<std::string> args;
        PttError error;
    } cases[] = {
        {{"--lead-in", "2001"}, {PttProblem::BadLeadIn, {"2001"}}},
        {{"--lead-in=-5"}, {PttProblem::BadLeadIn, {"-5"}}},
        {{"--tail", "x"}, {PttProblem::BadTail, {"x"}}},
        {{"--ptt-timeout", "0"}, {PttProblem::BadTimeOut, {"0"}}},
        {{"--ptt-timeout", "601"}, {PttProblem::BadTimeOut, {"601"}}},
        {{"--ptt", "tcp:host:1"}, {PttProblem::BadKeying, {"tcp:host:1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto read = radio::ReadPttOptions(c.args, {});
        ASSERT_TRUE(std::holds_alternative<PttError>(read));
        EXPECT_EQ(std::get<PttError>(read), c.error);
    }
}

}  // namespace
