// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen output device, through private servers with two null sinks, as
// an ordinary user: the tones are heard on the chosen sink and nowhere else;
// the sink unloaded mid-session, the next number is heard on the default and
// the user is told once; loaded again, the following number is back on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "SoundAnalysis.h"
#include "SoundServer.h"
#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"
#include "platform/SoundService.h"
#include "tests/support/AsOrdinaryUser.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using soundtest::ServerKind;
using soundtest::SoundServer;

// Takes one SoundService through a sink's presence, loss and return against a live server, and
// judges each stage by decoding the tones recorded from the sinks. followTheChosenSink drives the
// stages in a fixed order, since each one starts from the server state the previous one left, and
// calls dial for each number. Faults are gathered as text and handed back to the parameterised
// test, which fails, skips or passes on that string.
constexpr const char* kSecond = "kalvoro_second";

// Loads the second null sink; its module's index, or empty.
std::string loadSecondSink(const SoundServer& server)
{
    std::string index;
    if (server.pactl(
            {"load-module", "module-null-sink", std::string("sink_name=") + kSecond, "rate=48000", "channels=1"},
            &index) != 0)
        return {};
    // Keeping only the digits drops the line end pactl prints, so "23\n" becomes "23", which
    // unload-module can later take as its argument.
    index.erase(std::remove_if(index.begin(), index.end(), [](char c) { return c < '0' || c > '9'; }), index.end());
    return index;
}

// What each sink heard while `number` was dialed at the window's pace.
struct Heard {
    std::string first;
    // Also empty when the second sink was not recorded, so it shows silence only if dial was told
    // the sink is there.
    std::string second;
};

Heard dial(const SoundServer& server, platform::SoundService& service, const std::string& number, bool secondThere)
{
    soundtest::MonitorRecording first(server);
    std::optional<soundtest::MonitorRecording> second;
    if (secondThere)
        second.emplace(server, kSecond);
    // Lets the recordings get under way before the first tone, which could otherwise be cut short
    // and missing from the decoded number.
    std::this_thread::sleep_for(1500ms);
    service.beginPass();
    for (const char key : number) {
        service.play(dialer::SoundFilePath(platform::ProgramDir(), key));
        dialer::Pause(18);
    }
    // The last tone may still be on its way to the sink when the loop ends; stopping the
    // recordings at once could lose it.
    std::this_thread::sleep_for(1500ms);
    first.finish();
    Heard heard{soundtest::decodeDtmf48k(first.samples()), {}};
    if (second) {
        second->finish();
        heard.second = soundtest::decodeDtmf48k(second->samples());
    }
    return heard;
}

// Waits until `ready` or the time is up.
template <class Ready>
bool within(std::chrono::milliseconds limit, Ready ready)
{
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero limit; a timeout is noticed up to one 20 ms sleep late.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string followTheChosenSink(ServerKind kind)
{
    char folder[] = "/tmp/kalvoro-device-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return "no folder for the server";
    // Declared before the server and the service, so it is destroyed after them and the folder
    // outlasts both. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeFolder{folder};
    SoundServer server(kind, folder);
    // A PipeWire server that cannot start makes the case a skip; a PulseAudio one that cannot
    // start is a failure.
    if (!server.start())
        return std::string(kind == ServerKind::PipeWire ? "skip: " : "") + server.why();
    // ListDevices and the service run in this process, so it must be pointed at the private server
    // before either is used.
    server.useForThisProcess();
    std::string module = loadSecondSink(server);
    if (module.empty())
        return "the second null sink could not be loaded";

    std::string fault;
    // Both sinks are listed, by name.
    const auto devices = platform::SoundService::ListDevices(5s);
    if (!devices)
        return "the sinks could not be listed";
    for (const char* sink : {SoundServer::kSink, kSecond})
        if (std::none_of(devices->begin(), devices->end(), [&](const auto& d) { return d.id == sink; }))
            fault += std::string(sink) + " not listed; ";

    platform::SoundService service(platform::SoundService::Timing::Ahead, platform::SoundService::ConsoleNotice::Quiet,
                                   kSecond);
    if (!service.waitForDevice(10s))
        return fault + "no sound output";
    if (!service.onChosenDevice())
        fault += "not on the chosen sink at the start; ";

    Heard heard = dial(server, service, "1234567890", true);
    if (heard.second != "1234567890" || !heard.first.empty())
        fault += "chosen: the second heard \"" + heard.second + "\", the first \"" + heard.first + "\"; ";
    if (service.takeDeviceNotice())
        fault += "told of a missing device while it was there; ";

    // Unplugged between two numbers.
    if (server.pactl({"unload-module", module}) != 0)
        return fault + "the second sink could not be unloaded";
    std::this_thread::sleep_for(1s);
    heard = dial(server, service, "4567", false);
    if (heard.first != "4567")
        fault += "unplugged: the default heard \"" + heard.first + "\"; ";
    // Takes the notice left after the first number dialed without the sink; the same call after
    // "89" must then come back empty, which is how being told just once is checked.
    const std::optional<std::string> told = service.takeDeviceNotice();
    if (told != std::optional<std::string>(kSecond))
        fault += "unplugged: told " + told.value_or("nothing") + "; ";
    heard = dial(server, service, "89", false);
    if (heard.first != "89")
        fault += "unplugged, again: the default heard \"" + heard.first + "\"; ";
    if (service.takeDeviceNotice())
        fault += "told twice; ";

    // Plugged in again: back on it without a restart.
    module = loadSecondSink(server);
    if (module.empty())
        return fault + "the second null sink could not be loaded again";
    // A timeout here is only noted, so the dialing still goes ahead and the report also shows
    // which sink heard the tones.
    if (!within(8s, [&] { return service.onChosenDevice(); }))
        fault += "not back on the chosen sink within 8 s; ";
    heard = dial(server, service, "0ABD", true);
    if (heard.second != "0ABD" || !heard.first.empty())
        fault += "back: the second heard \"" + heard.second + "\", the first \"" + heard.first + "\"; ";
    if (service.takeDeviceNotice())
        fault += "told of a missing device once it was back; ";
    return fault;
}

class ChosenDevice : public ::testing::TestWithParam<ServerKind> {};

TEST_P(ChosenDevice, HeardOnItAloneThenOnTheDefaultWhileUnpluggedThenOnItAgain)
{
    const std::string faults = testsupport::RunAsOrdinaryUser([&] { return followTheChosenSink(GetParam()); });
    if (faults.starts_with("skip: "))
        GTEST_SKIP() << faults;
    EXPECT_EQ(faults, "");
}

std::string ServerParamName(const ::testing::TestParamInfo<ServerKind>& info)
{
    return std::string(soundtest::serverName(info.param));
}

INSTANTIATE_TEST_SUITE_P(Servers, ChosenDevice, ::testing::Values(ServerKind::PulseAudio, ServerKind::PipeWire),
                         ServerParamName);

}  // namespace
