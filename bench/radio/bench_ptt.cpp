// SPDX-License-Identifier: GPL-3.0-or-later
// How long keying and releasing take through rigctld (Hamlib's dummy rig on a
// private rigctld): from a pass asking for the radio to the rig keyed, and
// from the moment the release is due to the rig showing it released, as the
// program's keying thread does it; quiet and beside busy loops.
// Usage: bench_ptt [PASSES] [BUSY-LOOPS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchStats.h"
#include "BusyLoops.h"
#include "DummyRig.h"
#include "radio/RigctldKeyer.h"
#include "radio/Transmitter.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void run(const radiotest::DummyRig& rig, int passes, int loops)
{
    bench::BusyLoops busy(loops);
    radio::PttSettings settings;
    settings.method = radio::PttMethod::Rigctld;
    settings.port = rig.address();
    settings.leadInMs = 0;
    settings.tailMs = 0;
    radio::Transmitter tx(std::make_unique<radio::RigctldKeyer>(rig.address()), settings);
    radiotest::KeyWatch watch(rig.address());
    std::vector<double> keying;
    std::vector<double> release;
    for (int i = 0; i < passes; ++i) {
        const auto asked = Clock::now();
        if (!tx.keyForPass().empty()) {
            std::printf("keying failed\n");
            return;
        }
        keying.push_back(ms(Clock::now() - asked));
        std::this_thread::sleep_for(50ms);
        const auto due = Clock::now();
        const std::size_t before = watch.changes().size();
        tx.passEnded(due);
        watch.waitFor(false, 3s);
        const std::vector<radiotest::KeyChange> changes = watch.changes();
        if (changes.size() > before)
            release.push_back(ms(changes.back().at - due));
        std::this_thread::sleep_for(100ms);
    }
    std::printf("%d busy loops, %d passes: keying %.1f ms median, %.1f ms p99; release %.1f ms median, %.1f ms p99\n",
                loops, passes, bench::median(keying), bench::percentile(keying, 0.99), bench::median(release),
                bench::percentile(release, 0.99));
}

}  // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 30;
    const int loops = argc > 2 ? std::atoi(argv[2]) : 4;
    radiotest::DummyRig rig;
    if (rig.address().empty()) {
        std::printf("no rigctld: %s\n", rig.why().c_str());
        return 0;
    }
    std::printf("through rigctld's dummy rig; the rig itself answers \"T 0\" %lld ms after it is asked\n",
                rig.releaseTakes());
    run(rig, passes, 0);
    run(rig, passes, loops);
    return 0;
}
