// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window without a toolkit: what it was told to show in plain members,
// the slider's position, an event log, and a message pump that runs scripted
// actions at chosen rounds.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"
#include "dialer/NumberEntry.h"

namespace dialer::testing {

class FakeWindow : public MainWindowPort {
public:
    // What the window shows: the dialer's state as last told.
    std::string display;
    bool directShown = false;
    std::string speedCaption = "18ms";
    int trackBar = 18;
    int closeCount = 0;
    int redrawCount = 0;
    // What the Memory dialog gives back (none: Cancel), and how often it was shown.
    std::optional<std::string> memoryPick;
    int memoryShown = 0;
    // Every call the dialer makes into the window, counted.
    mutable int calls = 0;
    int messageRounds = 0;
    // Everything that happens, in order, as short words ("msg", "redraw", ...);
    // the recording play and pause of the fixture write into it too.
    std::vector<std::string> log;

    // Run `action` inside the n-th call of processMessages (counted from 1).
    void atRound(int n, std::function<void()> action) { script_[n].push_back(std::move(action)); }

    void showDisplay(const std::string& text) override
    {
        ++calls;
        display = text;
    }
    void showDirectMode(bool on) override
    {
        ++calls;
        directShown = on;
    }
    void showSpeed(const std::string& caption) override
    {
        ++calls;
        speedCaption = caption;
    }
    int delaySteps() const override
    {
        ++calls;
        return trackBar;
    }
    void redrawDisplay() override
    {
        ++calls;
        ++redrawCount;
        log.push_back("redraw");
    }
    void processMessages() override
    {
        ++calls;
        const int round = ++messageRounds;
        log.push_back("msg");
        // Taken out first: an action may start a pass that pumps again.
        auto it = script_.find(round);
        if (it == script_.end())
            return;
        auto actions = std::move(it->second);
        script_.erase(it);
        for (auto& action : actions)
            action();
    }
    std::optional<std::string> pickFromMemory() override
    {
        ++calls;
        ++memoryShown;
        log.push_back("memory");
        return memoryPick;
    }
    void closeWindow() override
    {
        ++calls;
        ++closeCount;
        log.push_back("close");
    }

private:
    std::map<int, std::vector<std::function<void()>>> script_;
};

// The fake window wired to a dial sequence whose play and pause only record:
// played sounds go to `played` (name without the program directory) and, like
// the pauses, into the window's log ("play:1.wav", "pause:18").
struct DialRig {
    static constexpr const char* kProgramDir = "/prog/dir/";

    FakeWindow window;
    std::vector<std::string> played;
    std::vector<std::string> playedPaths;
    std::vector<int> pauses;
    // Set to make the play function throw for that file name.
    std::string throwOnPlay;
    DialSequence dial{window, [this](const std::string& path) { recordPlay(path); }, kProgramDir,
                      [this](int steps) { recordPause(steps); }};
    NumberEntry entry{window, dial};

    // The played sounds' key letters in order, e.g. "12HK".
    std::string playedLetters() const
    {
        std::string letters;
        for (const auto& name : played)
            letters += name.size() == 5 && name.ends_with(".wav") ? name.substr(0, 1) : "?" + name + "?";
        return letters;
    }

private:
    void recordPlay(const std::string& path)
    {
        playedPaths.push_back(path);
        const std::string dir = kProgramDir;
        const std::string name = path.starts_with(dir) ? path.substr(dir.size()) : "<" + path + ">";
        played.push_back(name);
        window.log.push_back("play:" + name);
        if (!throwOnPlay.empty() && name == throwOnPlay)
            throw std::runtime_error("cannot play " + name);
    }
    void recordPause(int steps)
    {
        pauses.push_back(steps);
        window.log.push_back("pause:" + std::to_string(steps));
    }
};

}  // namespace dialer::testing
