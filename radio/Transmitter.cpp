// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/Transmitter.h"

#include <algorithm>
#include <utility>

namespace radio {

namespace {

using namespace std::chrono_literals;

// A rig that has not keyed within this has failed the pass.
constexpr auto kKeyingWait = 5s;
// A release that failed is tried again this often.
constexpr auto kReleaseRetry = 250ms;
// The waiting pass looks up this often.
constexpr auto kWaitStep = 5ms;
// The output is asked this often whether the last tone was heard, for at
// most this long after it should have been.
constexpr auto kHeardPoll = 3ms;
constexpr auto kHeardWait = 1s;

}  // namespace

// thread_ is declared last in the class, so each member that run() uses is built before the thread
// starts. Keep it last.
Transmitter::Transmitter(std::unique_ptr<Keyer> keyer, const PttSettings& settings, Events events)
    : keyer_(std::move(keyer)), settings_(settings), events_(std::move(events)), thread_([this] { run(); })
{}

Transmitter::~Transmitter()
{
    // The release comes first, while run() still retries a failed one. Once stop_ is set, run()
    // leaves when unkeyed or after one more failed release; the join also waits for a keyer call
    // still in progress.
    releaseForGood(std::chrono::milliseconds(5000));
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        wake_.notify_all();
    }
    thread_.join();
}

// Only states the wish and waits: run() does the keying and reports through keyed_, attempts_ and
// failure_. Each success must be matched by one passEnded(), while a failure takes its own count
// back here.
std::string Transmitter::keyForPass(const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(mutex_);
    if (stop_ || finished_)
        return "the program is ending";
    timedOut_ = false;
    ++passes_;
    // A release planned by the previous pass is cancelled, so passes close together stay keyed
    // without a gap.
    releaseAt_.reset();
    heard_ = {};
    // Only an attempt finished after this point can fail this pass; an older failure_ may still be
    // standing.
    const unsigned long long before = attempts_;
    wantKeyed_ = true;
    wake_.notify_all();
    const auto giveUp = Clock::now() + kKeyingWait;
    for (;;) {
        const auto now = Clock::now();
        if (keyed_ && now >= keyedSince_ + std::chrono::milliseconds(settings_.leadInMs))
            return {};
        std::string why;
        if (!keyed_ && attempts_ > before && !failure_.empty())
            why = failure_;
        else if (!keyed_ && now >= giveUp)
            why = "the radio did not key within " + std::to_string(kKeyingWait.count()) + " s";
        else if (stop_ || finished_)
            why = "the program is ending";
        if (!why.empty()) {
            --passes_;
            // The keyer may still be busy with our request. A release due at once makes run()
            // unkey the radio as soon as a late keying succeeds.
            if (passes_ == 0)
                releaseAt_ = now;
            wake_.notify_all();
            return why;
        }
        if (whileWaiting) {
            // Called without the lock, so the callback may use this object and the keying thread
            // can go on meanwhile.
            lock.unlock();
            whileWaiting();
            lock.lock();
            if (!keyed_ || Clock::now() < keyedSince_ + std::chrono::milliseconds(settings_.leadInMs))
                wake_.wait_for(lock, kWaitStep);
        } else if (keyed_) {
            wake_.wait_until(lock, keyedSince_ + std::chrono::milliseconds(settings_.leadInMs));
        } else {
            wake_.wait_until(lock, giveUp);
        }
    }
}

void Transmitter::toneHeardUntil(Clock::time_point end)
{
    std::lock_guard lock(mutex_);
    // The later end wins, so tones may be reported in any order. No wake is needed: run() wakes at
    // the old time, finds the release moved and sleeps again.
    heardUntil_ = std::max(heardUntil_, end);
    if (releaseAt_)
        releaseAt_ = std::max(*releaseAt_, heardUntil_ + std::chrono::milliseconds(settings_.tailMs));
}

void Transmitter::passEnded()
{
    std::lock_guard lock(mutex_);
    if (passes_ > 0)
        --passes_;
    if (passes_ == 0) {
        // With the last tone heard at 1000 ms, the call made at 400 and a tail of 100, the release
        // is due at 1100. Called at 1200 instead, it is due at 1300.
        releaseAt_ = std::max(heardUntil_, Clock::now()) + std::chrono::milliseconds(settings_.tailMs);
        wake_.notify_all();
    }
}

void Transmitter::releaseNow()
{
    std::lock_guard lock(mutex_);
    wantKeyed_ = false;
    releaseAt_.reset();
    heard_ = {};
    wake_.notify_all();
}

bool Transmitter::waitUntilReleased(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // wantKeyed_ is checked too, or a keying asked for but not yet done would pass as released.
    return wake_.wait_for(lock, wait, [&] { return !keyed_ && !wantKeyed_; });
}

void Transmitter::passEnded(Clock::time_point heardBy, std::function<bool()> heard)
{
    {
        std::lock_guard lock(mutex_);
        // Assigned, not the maximum as in toneHeardUntil(), so the caller can also move the moment
        // earlier.
        heardUntil_ = heardBy;
        heard_ = std::move(heard);
    }
    passEnded();
}

bool Transmitter::releaseForGood(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // Never cleared again: keyForPass() refuses from now on and run() holds wantKeyed_ at false.
    finished_ = true;
    wantKeyed_ = false;
    releaseAt_.reset();
    heard_ = {};
    wake_.notify_all();
    return wake_.wait_for(lock, wait, [&] { return !keyed_; });
}

bool Transmitter::keyed() const
{
    std::lock_guard lock(mutex_);
    return keyed_;
}

bool Transmitter::timedOut() const
{
    std::lock_guard lock(mutex_);
    return timedOut_;
}

// The one place that calls the keyer. Each round brings wantKeyed_ up to date from the release
// time, the time-out and the end flags, makes keyed_ follow it, then sleeps until something is
// due. The lock is dropped around keyer calls and callbacks, so state must be read again after
// them.
void Transmitter::run()
{
    std::unique_lock lock(mutex_);
    bool opened = false;
    std::string openFailure;
    {
        // A failure to open is not reported here; the next keying tries to open again and gives
        // its reason to the pass.
        lock.unlock();
        openFailure = keyer_ ? keyer_->open() : std::string("nothing to key");
        lock.lock();
        opened = openFailure.empty();
    }
    std::optional<Clock::time_point> retryAt;
    for (;;) {
        const auto now = Clock::now();
        if (stop_ && !keyed_)
            return;
        // The output is asked from when the last tone should have been heard;
        // the tail counts from when it says it was.
        if (passes_ == 0 && releaseAt_ && heard_ && now >= heardUntil_) {
            // Copied because the call is made without the lock, while another thread may clear or
            // replace heard_.
            const std::function<bool()> heard = heard_;
            lock.unlock();
            const bool done = heard();
            lock.lock();
            // A new pass may have begun during the call, which leaves no release to move.
            // Otherwise, with the tone expected at 1000 ms, a yes at 1250 and a tail of 100 move
            // the release from 1100 to 1350.
            if (heard_ && passes_ == 0 && releaseAt_) {
                if (done || now >= heardUntil_ + kHeardWait) {
                    heard_ = {};
                    releaseAt_ = std::max(*releaseAt_, Clock::now() + std::chrono::milliseconds(settings_.tailMs));
                } else {
                    wake_.wait_for(lock, kHeardPoll);
                    continue;
                }
            }
        }
        if (passes_ == 0 && releaseAt_ && !heard_ && now >= *releaseAt_) {
            wantKeyed_ = false;
            releaseAt_.reset();
        }
        bool timedOutNow = false;
        // A pass that joins while keyed does not restart this: at 60 s, a radio asked to key at 0
        // and keyed at 2 is released at 60, however many passes shared it.
        if (keyed_ && wantKeyed_ && now >= timeOutFrom_ + std::chrono::seconds(settings_.timeOutS)) {
            wantKeyed_ = false;
            timedOut_ = true;
            timedOutNow = true;
        }
        if (stop_ || finished_)
            wantKeyed_ = false;
        if (wantKeyed_ != keyed_ && (!retryAt || now >= *retryAt)) {
            const bool target = wantKeyed_;
            lock.unlock();
            std::string why;
            // The time-out counts from the asking: a slow rig does not lengthen it.
            const auto asked = Clock::now();
            if (!opened) {
                why = keyer_ ? keyer_->open() : openFailure;
                opened = why.empty();
            }
            if (opened) {
                // Noted before the rig is asked, so there is no moment when it is keyed without
                // the note.
                if (target)
                    note_.keying(settings_);
                why = keyer_->set(target);
            }
            lock.lock();
            ++attempts_;
            if (why.empty()) {
                keyed_ = target;
                retryAt.reset();
                if (target) {
                    timeOutFrom_ = asked;
                    keyedSince_ = Clock::now();
                    heardUntil_ = keyedSince_;
                } else {
                    note_.released();
                }
                failure_.clear();
            } else if (target) {
                failure_ = why;
                // The wish is dropped, so a failed keying is not repeated until another pass asks.
                wantKeyed_ = false;
                if (keyed_ == false)
                    note_.released();
            } else {
                // Still keyed: try again soon; the note stays for the next start.
                failure_ = why;
                retryAt = Clock::now() + kReleaseRetry;
                // Without this a rig that no longer answers would keep the destructor's join
                // waiting for ever.
                if (stop_)
                    return;
            }
            wake_.notify_all();
            const bool changed = why.empty();
            // The mutex is not recursive: a handler that calls keyed() or timedOut() would
            // deadlock if it were held.
            lock.unlock();
            if (changed && events_.keyedChanged)
                events_.keyedChanged(target);
            if (timedOutNow && events_.timedOut)
                events_.timedOut();
            lock.lock();
            continue;
        }
        // Reached when the time-out falls while an earlier failed release waits for its retry, so
        // no attempt was made this round.
        if (timedOutNow && events_.timedOut) {
            lock.unlock();
            events_.timedOut();
            lock.lock();
        }
        std::optional<Clock::time_point> next = retryAt;
        if (releaseAt_ && passes_ == 0) {
            const Clock::time_point at = heard_ ? heardUntil_ : *releaseAt_;
            next = next ? std::min(*next, at) : at;
        }
        if (keyed_ && wantKeyed_) {
            const auto out = timeOutFrom_ + std::chrono::seconds(settings_.timeOutS);
            next = next ? std::min(*next, out) : out;
        }
        // With nothing due only a notify ends the sleep, so a change that run() must act on at
        // once has to notify wake_.
        if (next)
            wake_.wait_until(lock, *next);
        else
            wake_.wait(lock);
    }
}

}  // namespace radio
