// SPDX-License-Identifier: GPL-3.0-or-later
// A hand-over reaching the window: the number goes into the display, but never
// into a display that a dial pass is still reading.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RequestReceiver.h"
#include "forms/UfrmMain.h"

namespace {

using instance::Request;
using Kind = instance::Request::Kind;

TEST(RequestReceiver, ANumberGoesIntoTheDisplayNotDialed)
{
    std::vector<std::string> played;
    TfrmMain window([&](const std::string& path) { played.push_back(path); }, [](int) {});
    instance::RequestReceiver receiver(window);
    window.setDisplayText("99");
    receiver.receive(Request{Kind::Dial, "5550123"});
    EXPECT_EQ(window.displayText(), "5550123");
    EXPECT_TRUE(window.isVisible());
    receiver.receive(Request{});
    EXPECT_EQ(window.displayText(), "5550123");
    EXPECT_TRUE(played.empty());
}

TEST(RequestReceiver, ANumberArrivingDuringAPassWaitsForItsEnd)
{
    std::vector<std::string> played;
    TfrmMain* windowPtr = nullptr;
    instance::RequestReceiver* receiverPtr = nullptr;
    int pauses = 0;
    std::vector<std::string> displayAtPause;
    // Two numbers arrive during the pass, as they would between its tones; the later one counts.
    TfrmMain window([&](const std::string& path) { played.push_back(path.substr(path.size() - 5)); },
                    [&](int) {
                        ++pauses;
                        if (pauses == 1)
                            receiverPtr->receive(Request{Kind::Dial, "888"});
                        if (pauses == 2)
                            receiverPtr->receive(Request{Kind::Dial, "777"});
                        displayAtPause.push_back(windowPtr->displayText());
                    });
    windowPtr = &window;
    instance::RequestReceiver receiver(window);
    receiverPtr = &receiver;
    window.show();
    window.setDisplayText("123");
    window.DialNumber();
    EXPECT_EQ(played, (std::vector<std::string>{"1.wav", "2.wav", "3.wav"}));
    EXPECT_EQ(displayAtPause, (std::vector<std::string>{"123", "123", "123"}));
    EXPECT_EQ(window.LastNumber, "123");
    // The newest number is shown as the pass ends, and stays.
    EXPECT_EQ(window.displayText(), "777");
    QTest::qWait(150);
    EXPECT_EQ(window.displayText(), "777");
    EXPECT_EQ(played.size(), 3u);
}

}  // namespace
