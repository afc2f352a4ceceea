// SPDX-License-Identifier: GPL-3.0-or-later
// A fuzz target's committed seeds replayed under the ordinary build: each
// must keep the target's rules (a broken rule aborts the run).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzSeeds, EachKeepsTheTargetsRules)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KALVORO_FUZZ_SEEDS)) {
        const auto bytes = ReadBytes(entry.path().string());
        ASSERT_TRUE(bytes) << entry.path();
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

}  // namespace
