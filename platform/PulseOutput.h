// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones through the desktop's sound server (PulseAudio, or PipeWire's pulse
// layer) with libpulse. The stream keeps about 300 ms queued in the server, all
// silence but for the tones, and each tone is written whole into that queue a
// fixed time ahead of where the server reads. A tone that has begun is already
// in the server's hands, so a stall of this program up to the queue's length
// neither splits, drops nor repeats it; and a key is heard a constant time after
// its press. After a few seconds without a tone the stream is corked, so an idle
// window wakes nobody; the next tone uncorks it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PulseOutput {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRate = 48000;  // mono: the sound set's layout, the server converts

    struct Failure {
        bool noServer = false;       // nothing listens where the server should be
        bool deviceMissing = false;  // the server has no sink of the name asked for
        std::string reason;
    };

    // Connects and opens the stream on the sink named `device` (the server's
    // default when empty), waiting up to `timeout` for the server. Null on
    // failure, with `failure` saying why.
    static std::unique_ptr<PulseOutput> Open(std::chrono::milliseconds timeout, Failure& failure,
                                             const std::string& device = {});
    // Never waits for the server.
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Writes the tone (mono floats at kRate) to start its lead after now, and no
    // nearer the tone before than their calls were apart; the tone before is
    // faded out under its first milliseconds. Call from one thread.
    void play(const std::vector<float>& tone, Clock::time_point calledAt);

    // For tests: the next play() holds this long just before handing its tone
    // to libpulse, as a hold of this program there (or before libpulse's thread
    // has sent it) would.
    void holdNextWrite(std::chrono::milliseconds hold);
    // For tests: the next tone is handed to libpulse only when the one after it
    // is written, just before it, as when this program is held after writing a
    // tone and before libpulse's thread has sent it, and the next key's call
    // comes first when it goes on. (A last tone so kept back is never sent.)
    void sendNextWithTheOneAfter();

    // The server or the stream has gone; the output only waits to be closed.
    bool lost() const;
    // Corked after a silence; the next play() uncorks it.
    bool idle() const;
    // The sink the stream plays on now: the server may have moved it.
    std::string sinkName() const;

    Clock::duration lead() const;
    // When the latest tone will have been heard to its end: its end in the
    // queue, told from where the server reads, and the sink's own latency.
    Clock::time_point lastToneHeardBy() const;
    // Whether the server has shown, by asking for more, that it read past the
    // latest tone's end, and the sink's latency has passed since: heard.
    bool lastToneHeard() const;
    int bufferFrames() const;

    struct Counts {
        std::uint64_t tones = 0;
        std::uint64_t late = 0;       // could not keep the spacing of their calls
        std::uint64_t requests = 0;   // the server's requests for data: its wake-ups of us
        std::uint64_t underruns = 0;  // the server found the queue empty
        std::uint64_t rewritten = 0;  // arrived after the server had read past their start, written again
        std::uint64_t misses = 0;     // signs that the server missed its cycle (underruns, reading behind the clock)
        std::chrono::milliseconds cycle{0};  // the cycle the server is asked to read in now
        std::uint64_t catchUps = 0;          // queue dropped in a silence after the server fell behind the clock
        Clock::duration lastLatency{0};      // the last tone: from its call to its start
    };
    Counts counts() const;

private:
    struct State;
    PulseOutput();
    std::unique_ptr<State> state_;
};

}  // namespace platform
