#include "tests/game/BubbleGunFixture.h"

#include "tests/game/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class BubbleGunBeltTest : public BubbleGunFixture
{
protected:
    void SetUp() override { ASSERT_EQ(InitGunField(&m_Gun), S_OK); }

    std::vector<LONG> BeltLefts() const
    {
        std::vector<LONG> lefts;
        for (const CBubble& b : m_Gun.m_Belt)
            lefts.push_back(b.GetRect().left);
        return lefts;
    }

    CBubbleGun m_Gun;
};

TEST_F(BubbleGunBeltTest, BeltIsBuiltLeftOfThePathStartAndRollsToThePeg)
{
    ASSERT_EQ(m_Gun.Init(&m_Field, 30, 3, 5, 5, 5), S_OK);
    EXPECT_EQ(BeltLefts(), (std::vector<LONG>{70, 40, 10}));
    for (const CBubble& b : m_Gun.m_Belt)
    {
        EXPECT_EQ(b.GetRect().top, 270); // on the belt line: the path runs at y 300
        EXPECT_DOUBLE_EQ(b.GetDX(), 5.0);
        EXPECT_DOUBLE_EQ(b.GetDY(), 0.0);
    }

    m_Gun.StartLoading(TRUE);
    // The first bubble flies in; a new one comes in at the left edge.
    EXPECT_EQ(BeltLefts(), (std::vector<LONG>{40, 10, 0}));
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().left, 70);
    EXPECT_EQ(m_Gun.m_nEndTick, 14);
    EXPECT_EQ(TickUntilReady(m_Gun), 14);

    // The first stops with its right edge at the peg's left, each next one touching the one ahead.
    EXPECT_EQ(BeltLefts(), (std::vector<LONG>{70, 40, 10}));
    for (const CBubble& b : m_Gun.m_Belt)
    {
        EXPECT_DOUBLE_EQ(b.GetDX(), 0.0);
        EXPECT_EQ(b.GetRect().top, 270);
    }
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().left, CENTER_X - 15);
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().top, CENTER_Y - 15);
    EXPECT_DOUBLE_EQ(m_Gun.m_Loaded.GetDX(), 0.0);
}

TEST_F(BubbleGunBeltTest, ShotTimelineTickByTick)
{
    StartClassic(m_Gun);
    TickUntilReady(m_Gun);
    m_Gun.Fire();
    ASSERT_EQ(m_Gun.m_nEndTick, 10);

    struct Tick
    {
        int tick;
        int32_t state, frame, pegY, pegBottom;
    };
    // Firing: frames 0 to 2, loading from tick 10 (loading tick T = tick - 9): frames 4 to 7 from T 4
    // every 3 ticks, the peg down by 5 a tick over T 1 to 3 and up over T 4 to 6, ready at T 14.
    const Tick expected[] = {
        {1, GUN_FIRING, 0, 262, 10},   {2, GUN_FIRING, 1, 262, 10},   {3, GUN_FIRING, 1, 262, 10},
        {4, GUN_FIRING, 2, 262, 10},   {9, GUN_FIRING, 2, 262, 10},   {10, GUN_LOADING, 4, 262, 10},
        {11, GUN_LOADING, 4, 267, 5},  {12, GUN_LOADING, 4, 272, 0},  {13, GUN_LOADING, 5, 272, 0},
        {14, GUN_LOADING, 5, 267, 5},  {15, GUN_LOADING, 5, 262, 10}, {16, GUN_LOADING, 6, 262, 10},
        {19, GUN_LOADING, 7, 262, 10}, {22, GUN_LOADING, 7, 262, 10}, {23, GUN_READY, 7, 262, 10},
        {30, GUN_READY, 7, 262, 10},
    };
    std::set<int32_t> shown = {m_Gun.m_Crossbow.m_nCurFrame};
    int done = 0;
    for (const Tick& t : expected)
    {
        while (done < t.tick)
        {
            m_Gun.Tick();
            shown.insert(m_Gun.m_Crossbow.m_nCurFrame);
            ++done;
        }
        SCOPED_TRACE(t.tick);
        EXPECT_EQ(m_Gun.GetState(), t.state);
        EXPECT_EQ(m_Gun.m_Crossbow.m_nCurFrame, t.frame);
        EXPECT_EQ(m_Gun.m_CrossbowMask.m_nCurFrame, t.frame);
        EXPECT_EQ(m_Gun.m_nPegY, t.pegY);
        EXPECT_EQ(m_Gun.m_rcPegSrc.bottom, t.pegBottom);
    }
    // The last firing and the last loading frame never show.
    EXPECT_EQ(shown, (std::set<int32_t>{0, 1, 2, 4, 5, 6, 7}));
}

TEST_F(BubbleGunBeltTest, FirstLoadingAppendsTheFirstEntryAgain)
{
    CScriptedRandom random{7, 6, 12, 6}; // chameleon, bomb, chameleon, bomb
    StartClassic(m_Gun);
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{CHAMELEON, BOMB, CHAMELEON, BOMB}));
    EXPECT_EQ(m_Gun.m_Loaded.GetIndex(), CHAMELEON);
    EXPECT_EQ(BeltKinds(m_Gun), (std::vector<int32_t>{BOMB, CHAMELEON, BOMB}));
    TickUntilReady(m_Gun);

    // The field's bubbles come after the start; the next loading takes entry 0 of the first sequence
    // and then generates the next one.
    SetGrid(m_Field, {"R R R R R R R"});
    m_Gun.Fire();
    random.Add({0, 0, 0, 0});
    TickUntilReady(m_Gun);
    EXPECT_EQ(m_Gun.m_Loaded.GetIndex(), BOMB);
    EXPECT_EQ(BeltKinds(m_Gun), (std::vector<int32_t>{CHAMELEON, BOMB, CHAMELEON}));
    EXPECT_EQ(AmmoKinds(m_Gun), (std::vector<int32_t>{R, R, R, R}));
    EXPECT_EQ(m_Gun.m_nCurRandBubble, -1);
    EXPECT_TRUE(random.AllDrawn());
}

TEST_F(BubbleGunBeltTest, ALoadingWithoutFlightSpeedPutsTheBubbleInAtOnce)
{
    Relayout("FirstAmmoBubbleDX=0\nBubblesEndTick=2\nPegDownEndTick=1\n");
    StartClassic(m_Gun);
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().left, CENTER_X - 15);
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().top, CENTER_Y - 15);
    EXPECT_EQ(m_Gun.m_nEndTick, 14);
    // No sinking time: the peg stands.
    EXPECT_DOUBLE_EQ(m_Gun.m_dPegSpeed, 0.0);
    TickUntilReady(m_Gun);
    EXPECT_EQ(m_Gun.m_nPegY, PEG.top);
}

TEST_F(BubbleGunBeltTest, ZeroBeltSpanAndAPathWithoutRunKeepTheBeltStill)
{
    Relayout("BubblesEndTick=2\nBotBubPath=100 300\n");
    StartClassic(m_Gun);
    EXPECT_EQ(TickUntilReady(m_Gun), 14);
    // The path has no length: the bubbles stand where they came, on a flat belt; the one that came in
    // at the left edge backs off from the one it overlaps.
    EXPECT_EQ(BeltLefts(), (std::vector<LONG>{40, 10, -20}));
    for (const CBubble& b : m_Gun.m_Belt)
    {
        EXPECT_DOUBLE_EQ(b.GetDX(), 0.0);
        EXPECT_DOUBLE_EQ(b.GetDY(), 0.0);
        EXPECT_EQ(b.GetRect().top, 270);
    }
    EXPECT_EQ(m_Gun.m_Loaded.GetRect().left, CENTER_X - 15);
}

TEST_F(BubbleGunBeltTest, LoadingFromAnEmptyBeltFails)
{
    StartClassic(m_Gun, 1);
    TickUntilReady(m_Gun);
    m_Gun.m_Belt.SetSize(0);
    const int32_t loaded = m_Gun.m_Loaded.GetIndex();
    EXPECT_EQ(m_Gun.LoadFromBelt(), ERR_FAILED);
    EXPECT_EQ(m_Gun.m_Loaded.GetIndex(), loaded);
    m_Gun.m_Ammo.SetSize(0);
    EXPECT_EQ(m_Gun.AddBeltBubble(FALSE), ERR_FAILED);
    EXPECT_EQ(m_Gun.m_Belt.GetSize(), 0);
}
} // namespace
