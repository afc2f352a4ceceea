// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the fuzz target's checks under the ordinary build: on its seed inputs
// and on many inputs pieced together from the format's own tokens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// Calls the libFuzzer entry point as a plain function, so its checks run inside an ordinary
// GoogleTest program. One test passes it the files of the seed folder, the other 20000 inputs
// drawn from a fixed random sequence. Both go through RunTarget and expect 0 back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int RunTarget(const std::string& input)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(FuzzReplay, Seeds)
{
    int seeds = 0;
    // A missing folder makes the iterator throw, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(KALVORO_FUZZ_SEEDS)) {
        const auto bytes = ReadBytes(entry.path().string());
        ASSERT_TRUE(bytes) << entry.path();
        EXPECT_EQ(RunTarget(*bytes), 0) << entry.path();
        ++seeds;
    }
    // Without this floor an emptied seed folder would pass with nothing run.
    EXPECT_GE(seeds, 5);
}

TEST(FuzzReplay, TokenSoup)
{
    // The NUL token is built by count, because the literal "\0" would convert to an empty string.
    const std::vector<std::string> tokens{"[Memory]",
                                          "[ memory ]",
                                          "[Other]",
                                          "[",
                                          "]",
                                          "=",
                                          ";",
                                          "#",
                                          "\r\n",
                                          "\n",
                                          "\r",
                                          " ",
                                          "\t",
                                          "\"",
                                          "'",
                                          "A",
                                          "a",
                                          "Petr",
                                          "123",
                                          "\xEF\xBB\xBF",
                                          std::string(1, '\0'),
                                          "\x8A"};
    // The fixed seed gives the same inputs on each run, so a failing one comes back.
    std::mt19937 random(4);
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        // Two bytes of any value come first, then 0 to 39 tokens, so the shortest input is two
        // bytes long.
        input += static_cast<char>(random() % 256);
        input += static_cast<char>(random() % 256);
        const int pieces = static_cast<int>(random() % 40);
        for (int p = 0; p < pieces; ++p)
            input += tokens[random() % tokens.size()];
        ASSERT_EQ(RunTarget(input), 0);
    }
}

}  // namespace
