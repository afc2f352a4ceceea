// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReleaseOnSignal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <utility>

namespace {

std::mutex releaseMutex;
std::function<void()> releaseAction;

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

// Call this before other threads start: they inherit the blocked mask, while an earlier thread
// could still take the signal away from sigwait.
void TakeEndingSignals()
{
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int sig = 0;
        while (sigwait(&set, &sig) != 0) {}
        {
            // Held while the action runs, so SetReleaseOnSignal waits for it to finish; an action
            // that called SetReleaseOnSignal itself would deadlock.
            std::lock_guard lock(releaseMutex);
            if (releaseAction)
                releaseAction();
        }
        // Ended by the signal itself, as without us: the parent sees why.
        ::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        // Unblocked in this thread alone, and only after the default action is back, so the kill
        // below ends the process.
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::kill(::getpid(), sig);
        ::pause();
    }).detach();
}

void SetReleaseOnSignal(std::function<void()> release)
{
    std::lock_guard lock(releaseMutex);
    releaseAction = std::move(release);
}
