#include "tests/game/FieldGrid.h"
#include "tests/game/GameWndFixture.h"

#include <gtest/gtest.h>

namespace
{
class GameWndPlayTest : public GameWndFixture
{
protected:
    static constexpr DWORD VK_LEFT = 0x25, VK_RIGHT = 0x27, VK_RETURN = 0x0D;

    // Holds a direction key for some frames.
    void Turn(DWORD vk, int frames)
    {
        m_Driver.KeyDown(vk);
        Frames(frames);
        m_Driver.KeyUp(vk);
    }
    // Frames until the parent got a command, at most limit; the frames it took, or -1.
    int UntilCommand(int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (!Commands().empty())
                return i;
            Frame();
        }
        return Commands().empty() ? -1 : limit;
    }
};
} // namespace

TEST_F(GameWndPlayTest, TinyPuzzleIsClearedByAimingAndFiring)
{
    AddPuzzles("level\nbelt 2\nammo R R R R R\n| . R R .\n");
    NewPuzzle(0);
    ASSERT_EQ(Game().GetGameType(), GAME_PUZZLE);
    ASSERT_EQ(Game().m_Field.m_nCols, 4);
    ASSERT_TRUE(UntilReady());
    Turn(VK_RIGHT, 4);
    Turn(VK_LEFT, 13); // eleven steps of a degree, then two and three degrees
    EXPECT_EQ(Game().m_Gun.m_nAngle, -1200);
    m_Driver.KeyDown(VK_RETURN);
    m_Driver.KeyUp(VK_RETURN);
    ASSERT_NE(Game().m_Shot.GetIndex(), 0);
    EXPECT_LT(Game().m_Shot.GetDX(), 0);

    const int frames = UntilCommand(600);
    ASSERT_GE(frames, 0) << "the level was not cleared";
    EXPECT_EQ(Commands().front(), (std::pair<DWORD, MSGPARAM>{CMD_LEVEL_DONE, 0}));
    EXPECT_EQ(Game().GetState(), GWS_CLEARED);
    EXPECT_EQ(Game().m_Field.m_nTotalBubbleCount, 0);
    // Three bubbles burst at the puzzle's price.
    EXPECT_EQ(Game().GetScore(), 3 * 15);
}

TEST_F(GameWndPlayTest, ClassicGameFiredStraightUpIsLost)
{
    NewGame();
    int shots = 0;
    while (Game().GetState() == GWS_PLAYING && shots < 200)
    {
        ASSERT_TRUE(FireAndWait()) << "shot " << shots;
        ++shots;
    }
    ASSERT_EQ(Game().GetState(), GWS_LOSING) << shots << " shots";
    const int32_t score = Game().GetScore();
    const int frames = UntilCommand(100);
    EXPECT_GE(frames, 38);
    EXPECT_LE(frames, 40);
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().front(), (std::pair<DWORD, MSGPARAM>{CMD_GAME_LOST, (MSGPARAM)score}));
    // The lost game is over for the manager; it leaves no saved game.
    Game().SetGameOver();
    EndGame();
    EXPECT_FALSE(FileExists("gamestate.ino"));
}
