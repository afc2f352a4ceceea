// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private sound server for the sound tests and benchmarks: PulseAudio, or
// PipeWire with its PulseAudio layer, with one null sink at 48 kHz, in a runtime
// folder of its own (never the user's server), stopped by process id.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace soundtest {

enum class ServerKind { PulseAudio, PipeWire };

const char* serverName(ServerKind kind);

class SoundServer {
public:
    static constexpr const char* kSink = "kalvoro_sink";

    // `root` holds the runtime folder, the home folder and the server's log.
    SoundServer(ServerKind kind, std::filesystem::path root);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server (again, after kill) and waits until its sink is there.
    // False if it cannot run here; why() then says why.
    bool start();
    const std::string& why() const { return why_; }
    // Ends the server at once, as a crash would.
    void kill();
    // Holds the server (SIGSTOP) and lets it go on (SIGCONT): a hung server.
    void pause();
    void resume();

    // "unix:/…/native", for PULSE_SERVER.
    std::string address() const;
    // Points this process's SDL at the server.
    void useForThisProcess() const;
    // The environment of our own client programs (pacat, parec, pactl).
    std::vector<std::string> clientEnvironment() const;

    // Plays silence on the sink at low latency: an idle null sink renders up to
    // two seconds ahead, which a recording of its monitor would show as a delay.
    void holdSinkAwake();

    // The server's log (PulseAudio: -vvvv) from a byte offset on.
    std::uintmax_t logSize() const;
    std::string logSince(std::uintmax_t offset) const;
    // Underruns of playback streams the log shows after `offset` (with
    // PulseAudio the first write of a new stream ends one too).
    int underrunsSince(std::uintmax_t offset) const;
    // Cycles the server's graph missed after `offset` because a node of it (a
    // stream's or a recording's, all run by the server's own processes) was not
    // done in time: the server starved, whatever its clients did. PipeWire logs
    // them; PulseAudio's null sink has no such thing, so 0 there.
    int graphGlitchesSince(std::uintmax_t offset) const;

    ServerKind kind() const { return kind_; }

    // Runs pactl against the server; its exit status, and what it printed if wanted.
    int pactl(const std::vector<std::string>& args, std::string* output = nullptr) const;

private:
    bool startPulseAudio();
    bool startPipeWire();
    bool waitUntilAnswering();

    ServerKind kind_;
    std::filesystem::path root_;
    std::filesystem::path runtime_;
    std::filesystem::path log_;
    std::string why_;
    ChildProcess server_;
    ChildProcess keepAwake_;
};

// Finds a program on PATH; empty if it is not there.
std::string findProgram(const std::string& name);

}  // namespace soundtest
