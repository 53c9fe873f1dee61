/*
 * Checks where GameRand takes its numbers from: the C runtime's rand by default, or an installed
 * CRandomSource. The installed source is state shared by the whole process, so the tests rely on
 * none being left behind.
 */
#include "core/base/CRandomSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
class CountingSource : public CRandomSource
{
public:
    int32_t next = 100;
    int32_t Next() override { return next++; }
};
} // namespace

TEST(RandomSourceTest, DefaultFollowsTheRuntimeGenerator)
{
    ASSERT_EQ(nullptr, CRandomSource::Installed());
    std::srand(1234);
    std::vector<int32_t> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back((int32_t)std::rand());
    // The same seed restarts the same sequence, so GameRand must repeat the five values drawn
    // above.
    std::srand(1234);
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(GameRand());
    EXPECT_EQ(expected, seen);
    // The base class is the runtime's generator too.
    CRandomSource plain;
    std::srand(1234);
    EXPECT_EQ(expected[0], plain.Next());
}

TEST(RandomSourceTest, InstalledSourceReplacesTheRuntimeGeneratorUntilRemoved)
{
    // Both count from 100 separately, so a value of 100 after the switch shows that the second
    // source answers.
    CountingSource first, second;
    EXPECT_EQ(nullptr, CRandomSource::Install(&first));
    EXPECT_EQ(100, GameRand());
    EXPECT_EQ(101, GameRand());
    EXPECT_EQ(&first, CRandomSource::Install(&second));
    EXPECT_EQ(100, GameRand());
    EXPECT_EQ(&second, CRandomSource::Install(nullptr));
    EXPECT_EQ(nullptr, CRandomSource::Installed());
    std::srand(7);
    int32_t expected = (int32_t)std::rand();
    std::srand(7);
    EXPECT_EQ(expected, GameRand());
    // Only the two draws made while it was installed advanced it.
    EXPECT_EQ(102, first.next);
}
