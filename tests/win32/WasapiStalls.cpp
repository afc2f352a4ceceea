// SPDX-License-Identifier: GPL-3.0-or-later
// Dials sixteen-key passes through the Windows sound output while a thread of
// its own holds the program's threads, the sound worker and the one that dials,
// with SuspendThread for 30 to 200 ms at random moments: what a busy machine
// does to them. Only ours are held. Under Wine the thread that feeds the sound
// server runs inside this process, and holding the whole process would hold it
// too; on Windows the audio engine is a process of its own and goes on.
//
// Driven through its standard input by stalls_under_wine.sh, which records what
// the server played and judges every pass: a line "pass" dials one and is
// answered "done" when the last key's pause is over; "end", or the end of the
// input, stops. Usage: wasapi_stalls.exe SEED
#include <windows.h>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dialer/KeyLetter.h"
#include "dialer/Pause.h"
#include "platform/ProgramDir.h"
#include "win32/WasapiSound.h"

namespace {

constexpr const char* kKeys = "1234567890ABCD*#";
constexpr int kDelay = 15;  // 150 ms from key to key
constexpr int kStallMs[] = {30, 60, 100, 150, 200};

// Holds the given threads together, every length of stall in turn, each at a
// random moment 200-700 ms after the one before, until stopped. While they are
// held it neither allocates nor takes a lock: a held thread may own the heap's.
class Freezer {
public:
    Freezer(std::vector<HANDLE> threads, unsigned seed)
        : threads_(std::move(threads)), random_(seed), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_([this] { run(); })
    {}
    ~Freezer() { stop(); }

    void stop()
    {
        SetEvent(stop_);
        if (thread_.joinable())
            thread_.join();
    }

    int stalls() const { return stalls_; }
    // Measured from when the last thread was held to when the first went on.
    double shortestMs() const { return shortestMs_; }
    double longestMs() const { return longestMs_; }
    // Empty unless a thread could not be held or let go.
    const std::string& failure() const { return failure_; }

private:
    void run()
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        std::uniform_int_distribution<int> gap(200, 700);
        for (int i = 0;; ++i) {
            if (WaitForSingleObject(stop_, DWORD(gap(random_))) != WAIT_TIMEOUT)
                return;
            const int forMs = kStallMs[i % std::size(kStallMs)];
            std::size_t held = 0;
            for (; held < threads_.size(); ++held) {
                if (SuspendThread(threads_[held]) == DWORD(-1))
                    break;
            }
            // SuspendThread only asks; asking for the context waits until the
            // thread has really stopped.
            for (std::size_t t = 0; t < held; ++t) {
                CONTEXT context{};
                context.ContextFlags = CONTEXT_CONTROL;
                GetThreadContext(threads_[t], &context);
            }
            LARGE_INTEGER from, to;
            QueryPerformanceCounter(&from);
            if (held == threads_.size())
                Sleep(DWORD(forMs));
            QueryPerformanceCounter(&to);
            bool released = true;
            for (std::size_t t = held; t-- > 0;)
                released = ResumeThread(threads_[t]) != DWORD(-1) && released;
            if (held < threads_.size() || !released) {
                failure_ = held < threads_.size() ? "SuspendThread failed" : "ResumeThread failed";
                return;
            }
            const double ms = double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
            shortestMs_ = stalls_ == 0 ? ms : std::min(shortestMs_, ms);
            longestMs_ = std::max(longestMs_, ms);
            ++stalls_;
        }
    }

    std::vector<HANDLE> threads_;
    std::mt19937 random_;
    HANDLE stop_;
    int stalls_ = 0;
    double shortestMs_ = 0;
    double longestMs_ = 0;
    std::string failure_;
    std::thread thread_;
};

// As the dial loop does: each key's tone, then the delay.
void dialPass(win32::WasapiSound& sound, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        sound.play(path);
        dialer::Pause(kDelay);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED\n", argv[0]);
        return 2;
    }
    const unsigned seed = unsigned(std::strtoul(argv[1], nullptr, 10));
    std::vector<std::string> paths;
    for (const char* k = kKeys; *k; ++k)
        paths.push_back(dialer::SoundFilePath(platform::ProgramDir(), *k));

    win32::WasapiSound sound;
    const std::string problem = sound.beginPass();
    if (!problem.empty()) {
        std::printf("%s\n", problem.c_str());
        return 1;
    }
    // Under Wine a stream just started drains slower than it plays for a few
    // seconds: Wine counts a period off what is queued only every period and a
    // half until its clock has caught up with the server's. The tones of a
    // pass then pile up in the stream's buffer, which is Wine's doing, not a
    // stall's. So an unjudged pass starts the stream, and the judged ones begin
    // when that pass's run is over (calls 3 s apart) but before the output
    // stops the idle stream (4 s).
    dialPass(sound, paths);
    Sleep(3400);
    // This thread dials, as the window's does. pthread_gethandle: the worker is
    // a std::thread of the posix threads variant, whose native handle is no
    // Windows handle.
    HANDLE dialing = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, GetCurrentThreadId());
    HANDLE worker = pthread_gethandle(sound.workerThread());
    if (dialing == nullptr || worker == nullptr) {
        std::printf("no handle of the threads to hold\n");
        return 1;
    }
    Freezer freezer({worker, dialing}, seed);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    int passes = 0;
    while (std::getline(std::cin, line) && line.rfind("pass", 0) == 0) {
        dialPass(sound, paths);
        ++passes;
        std::printf("done\n");
        std::fflush(stdout);
    }
    freezer.stop();
    CloseHandle(dialing);
    std::printf("%d passes, %d stalls of %.1f-%.1f ms\n", passes, freezer.stalls(), freezer.shortestMs(),
                freezer.longestMs());
    if (!freezer.failure().empty()) {
        std::printf("%s\n", freezer.failure().c_str());
        return 1;
    }
    return 0;
}
