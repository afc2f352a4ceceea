// SPDX-License-Identifier: GPL-3.0-or-later
// The Settings dialog's presenter with a recording view: the rows it shows,
// a chosen device that is missing, a device list that hangs, and OK.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "settings/SettingsPresenter.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using settings::DeviceListState;
using settings::DeviceRow;
using Kind = settings::DeviceRow::Kind;

// Drives SettingsPresenter without a window: this view keeps the latest rows and choice, and
// collects every state and message in order. A test calls open(), which starts the listing, then
// polls until the list is in or given up on, and only then looks at the rows. A choice made with
// chooseDevice() reaches the file and the apply callback through accept(). The device list is a
// function given by each test, so it can succeed, fail or hang at will.
struct RecordingView : settings::SettingsView {
    std::vector<DeviceRow> rows;
    int chosen = -1;
    std::vector<DeviceListState> states;
    std::vector<platform::UserMessage> messages;

    void showDevices(const std::vector<DeviceRow>& r, int c) override
    {
        rows = r;
        chosen = c;
    }
    void showDeviceListState(DeviceListState s) override { states.push_back(s); }
    void showMessage(const platform::UserMessage& m) override { messages.push_back(m); }
};

// Each pair is the id, which the settings file stores, and the description, which the row shows.
const std::vector<platform::OutputDevice> kTwoSinks = {{"sink_one", "Built-in Audio"}, {"sink_two", "USB CODEC"}};

// Polls as the dialog's timer would, until the list is in or given up on.
void pollUntilDone(settings::SettingsPresenter& presenter)
{
    // poll() returns true while the listing is still awaited. The limit keeps a presenter that
    // never finishes from hanging the test; the caller's expectations then fail instead.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (presenter.poll() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
}

TEST(SettingsPresenter, ShowsTheDefaultAndEveryDeviceAndKeepsAMissingChoice)
{
    // Row 0 is the system default and the devices follow in listed order, so chosen is a row
    // number: "sink_two" is the second device and gives 2. A stored id that is not listed gets a
    // Missing row after the devices: with two sinks, "usb_radio" lands in row 3. With no list at
    // all, it is row 1.
    const struct {
        const char* name;
        std::string stored;  // the file's OutputDevice
        // No value means that the devices could not be listed, which is expected to end in Failed.
        settings::DeviceList listed;
        std::vector<DeviceRow> rows;
        int chosen;
        DeviceListState state;
    } cases[] = {
        {"the default chosen",
         "",
         kTwoSinks,
         {{Kind::SystemDefault, ""}, {Kind::Device, "Built-in Audio"}, {Kind::Device, "USB CODEC"}},
         0,
         DeviceListState::Listed},
        {"the second chosen",
         "sink_two",
         kTwoSinks,
         {{Kind::SystemDefault, ""}, {Kind::Device, "Built-in Audio"}, {Kind::Device, "USB CODEC"}},
         2,
         DeviceListState::Listed},
        {"the chosen one unplugged",
         "usb_radio",
         kTwoSinks,
         {{Kind::SystemDefault, ""},
          {Kind::Device, "Built-in Audio"},
          {Kind::Device, "USB CODEC"},
          {Kind::Missing, "usb_radio"}},
         3,
         DeviceListState::Listed},
        {"a device without a description by its id",
         "",
         std::vector<platform::OutputDevice>{{"hw:1,0", ""}},
         {{Kind::SystemDefault, ""}, {Kind::Device, "hw:1,0"}},
         0,
         DeviceListState::Listed},
        {"no sound system",
         "sink_two",
         std::nullopt,
         {{Kind::SystemDefault, ""}, {Kind::Missing, "sink_two"}},
         1,
         DeviceListState::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        settings::SettingsFile file(dir.file("Kalvoro.ini"));
        // With nothing stored the file is left out altogether, so the default also covers a first
        // start.
        if (!c.stored.empty()) {
            settings::Settings s;
            s.sound.outputDevice = c.stored;
            file.save(s);
        }
        RecordingView view;
        settings::SettingsPresenter presenter(view, file, [&] { return c.listed; }, {});
        presenter.open();
        // However quickly the list is ready, open() itself may report only Listing; the outcome is
        // shown by a later poll().
        ASSERT_EQ(view.states, std::vector<DeviceListState>{DeviceListState::Listing});
        pollUntilDone(presenter);
        EXPECT_EQ(view.rows, c.rows);
        EXPECT_EQ(view.chosen, c.chosen);
        EXPECT_EQ(view.states.back(), c.state);
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST(SettingsPresenter, AChoiceIsStoredAndHandedOnOnlyWithOk)
{
    TempDir dir;
    settings::SettingsFile file(dir.file("Kalvoro.ini"));
    RecordingView view;
    std::vector<std::string> applied;
    settings::SettingsPresenter presenter(
        view, file, [] { return settings::DeviceList(kTwoSinks); },
        [&](const settings::Settings& s) { applied.push_back(s.sound.outputDevice); });
    presenter.open();
    pollUntilDone(presenter);
    // Row 2 is "sink_two", after the default and "sink_one".
    presenter.chooseDevice(2);
    EXPECT_EQ(file.load().settings.sound.outputDevice, "");  // not before OK
    ASSERT_TRUE(presenter.accept());
    EXPECT_EQ(file.load().settings.sound.outputDevice, "sink_two");
    // Handed on once, and as the id rather than the description.
    EXPECT_EQ(applied, std::vector<std::string>{"sink_two"});

    // Opened again: the stored choice is shown; Cancel (no accept) keeps it.
    presenter.open();
    pollUntilDone(presenter);
    EXPECT_EQ(view.chosen, 2);
    // Dropped without accept(): opening again must go back to the stored row 2, not the 0 chosen
    // here.
    presenter.chooseDevice(0);
    presenter.open();
    pollUntilDone(presenter);
    EXPECT_EQ(view.chosen, 2);
    presenter.chooseDevice(0);
    ASSERT_TRUE(presenter.accept());
    EXPECT_EQ(file.load().settings.sound.outputDevice, "");
    // The default is handed on too, as an empty id, so whoever applies the settings learns that
    // the device was given up.
    EXPECT_EQ(applied, (std::vector<std::string>{"sink_two", ""}));
}

TEST(SettingsPresenter, AHangingDeviceListNeverHoldsTheDialog)
{
    TempDir dir;
    RecordingView view;
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
    };
    // Shared with the listing function, which holds its own reference: it is still waiting on the
    // gate after the presenter has given the list up, so the gate must not depend on this test's
    // scope alone.
    auto gate = std::make_shared<Gate>();
    // The last argument, 200 ms, is how long the presenter waits for the list. It is well under
    // the 2 s allowed below and above the 100 ms in which open() must return.
    settings::SettingsPresenter presenter(
        view, settings::SettingsFile(dir.file("Kalvoro.ini")),
        [gate] {
            std::unique_lock lock(gate->m);
            gate->cv.wait(lock, [&] { return gate->open; });
            return settings::DeviceList(kTwoSinks);
        },
        {}, 200ms);
    const auto start = std::chrono::steady_clock::now();
    presenter.open();
    // open() and every poll() return at once while the list hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    // Still true: the list is awaited and the limit has not been reached.
    EXPECT_TRUE(presenter.poll());
    pollUntilDone(presenter);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(view.states.back(), DeviceListState::Failed);
    // Nothing is stored and nothing was listed, so the default is the only row.
    EXPECT_EQ(view.rows, (std::vector<DeviceRow>{{Kind::SystemDefault, ""}}));
    // The default can still be chosen and stored.
    EXPECT_TRUE(presenter.accept());
    {
        // Lets the stuck listing function finish before the test ends. The flag is set under the
        // mutex, so the change cannot fall between the waiter's check and its sleep and be missed.
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
}

TEST(SettingsPresenter, AFileThatCannotBeUsedIsToldOnOpeningAndOnOk)
{
    TempDir dir;
    const std::string path = dir.file("Kalvoro.ini");
    WriteBytes(path, "not a settings file\n");
    RecordingView view;
    settings::SettingsPresenter presenter(view, settings::SettingsFile(path),
                                          [] { return settings::DeviceList(kTwoSinks); }, {});
    presenter.open();
    // Told by open() itself, before any poll(), and only once.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].id, platform::MessageId::SettingsMalformed);
    pollUntilDone(presenter);
    // The devices are listed all the same, and the choice falls back to the default in row 0.
    EXPECT_EQ(view.chosen, 0);

    // A folder where the file should be: OK says it could not store and stays.
    TempDir other;
    const std::string blocked = other.file("Kalvoro.ini");
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    RecordingView second;
    bool applied = false;
    settings::SettingsPresenter refused(
        second, settings::SettingsFile(blocked), [] { return settings::DeviceList(kTwoSinks); },
        [&](const settings::Settings&) { applied = true; });
    refused.open();
    pollUntilDone(refused);
    refused.chooseDevice(1);
    // The store fails, so accept() returns false and the callback is not called: settings that
    // were not saved are not applied either.
    EXPECT_FALSE(refused.accept());
    EXPECT_FALSE(applied);
    ASSERT_EQ(second.messages.size(), 2u);  // unreadable on opening, not written on OK
    EXPECT_EQ(second.messages[0].id, platform::MessageId::SettingsUnreadable);
    EXPECT_EQ(second.messages[1].id, platform::MessageId::UnableToWriteTo);
}

}  // namespace
