/*
 * Sets FIZZLO_SEED to good and bad texts in turn and checks the seed that SysRandomSeed returns
 * and what it writes to stderr.
 */
#include "platform/system/SysTime.h"

#include <gtest/gtest.h>

#include <cstdlib>

// FIZZLO_SEED gives the seed when it is a whole 32-bit number; anything else leaves it to the clock.
TEST(SysTime, RandomSeedFromTheEnvironment)
{
    // 4294967295 is 2^32 - 1, the largest DWORD; 4294967296 is one more and must be refused, not
    // wrapped to 0.
    const struct
    {
        const char* value;
        bool taken;
        DWORD seed;
    } cases[] = {
        {"0", true, 0},           {"12345", true, 12345}, {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"-1", false, 0},       {"12x", false, 0},
        {" 7", false, 0},         {"abc", false, 0},
    };
    for (const auto& c : cases)
    {
        ::setenv("FIZZLO_SEED", c.value, 1);
        testing::internal::CaptureStderr();
        DWORD seed = SysRandomSeed();
        std::string err = testing::internal::GetCapturedStderr();
        // For a refused text only the message is checked, since the seed then comes from the
        // clock.
        if (c.taken)
        {
            EXPECT_EQ(seed, c.seed) << c.value;
            EXPECT_EQ(err, "") << c.value;
        }
        else
            EXPECT_NE(err.find("FIZZLO_SEED is not a number"), std::string::npos) << c.value;
    }
    ::unsetenv("FIZZLO_SEED");
}
