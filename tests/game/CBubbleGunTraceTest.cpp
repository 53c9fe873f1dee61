/*
 * Compares the trace the gun predicts with the path a fired shot really takes, and checks the
 * pixels drawn for it. SetUp brings the gun to its ready state with a yellow bubble loaded. The
 * tests then fill the field, compute the trace, and hold it against either a flown shot or the
 * contents of m_Target. A trace that finds no landing cell reports (-1, -1), the same value
 * FlyShot gives for a shot that never sticks.
 */
#include "tests/game/BubbleGunFixture.h"

#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

namespace
{
class BubbleGunTraceTest : public BubbleGunFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitGunField(&m_Gun), S_OK);
        StartClassic(m_Gun);
        TickUntilReady(m_Gun);
        ASSERT_EQ(m_Gun.GetState(), GUN_READY);
        // A yellow shot: the grids below hold no yellow, so nothing bursts where it lands.
        m_Gun.m_Loaded = m_Field.m_Store[Y];
        // The position is the top left corner, so 15 less on both axes centres a 30 pixel bubble
        // on the point.
        m_Gun.m_Loaded.SetPosition(CENTER_X - 15, CENTER_Y - 15);
    }

    // Fires and flies the shot until it sticks; the cell it stuck in, (-1, -1) when it never did.
    POINT FlyShot()
    {
        CBubble shot = m_Gun.Fire();
        // The limit of 500 ticks ends the loop for a shot that never sticks. After a stick the
        // cell is found by colour, which works only while the shot is the one yellow bubble in the
        // field.
        for (int tick = 0; tick < 500; ++tick)
        {
            if (m_Field.StepShot(&shot) == 1)
            {
                for (int32_t r = 0; r < m_Field.m_nRows; ++r)
                    for (int32_t c = 0; c < m_Field.m_nCols; ++c)
                        if (m_Field.Cell(c, r).GetIndex() == Y)
                            return POINT{c, r};
            }
        }
        return POINT{-1, -1};
    }

    CBubbleGun m_Gun;
};

TEST_F(BubbleGunTraceTest, TraceLandsWhereTheShotSticks)
{
    const GridRows grid = {"R G R G R G R", "G R G R G R G", "R . . G . . R"};
    struct Case
    {
        int32_t angle, speed;
    };
    // Angles are hundredths of a degree, negative to the left: -2500 is 25 degrees left.
    const Case cases[] = {{0, 6}, {1500, 6}, {-2500, 6}, {6000, 6}, {-7000, 6},
                          {0, 1}, {3000, 1}, {-6500, 1}, {7900, 2}, {-400, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " speed " << c.speed);
        // The previous case left its yellow bubble in the field. Without a new grid FlyShot could
        // find that one.
        SetGrid(m_Field, grid);
        m_Gun.SetState(GUN_READY);
        m_Gun.m_nAngle = c.angle;
        m_Gun.m_nBubSpeed = c.speed;
        // Computed before the shot flies, because the stuck bubble changes the field the trace
        // looks at.
        const CBubbleGun::STrace trace = m_Gun.ComputeTrace();
        // Without this check a trace and a shot that both gave -1 would pass as equal.
        ASSERT_GE(trace.cell.x, 0);
        const POINT stuck = FlyShot();
        EXPECT_EQ(stuck.x, trace.cell.x);
        EXPECT_EQ(stuck.y, trace.cell.y);
        EXPECT_TRUE(FieldInvariant(m_Field));
        // Dots only beyond the aim point, which UpdateAimPoint put where the shot leaves.
        for (const POINT& dot : trace.dots)
            EXPECT_LE(dot.y, m_Gun.m_nAimY - 15);
    }
}

TEST_F(BubbleGunTraceTest, TraceThatReachesNothingDrawsDotsAndNoMark)
{
    SetGrid(m_Field, {});
    m_Gun.m_nAngle = 8000; // (4, -1) a step: 199 steps never climb to the ceiling
    const CBubbleGun::STrace trace = m_Gun.ComputeTrace();
    EXPECT_EQ(trace.cell.x, -1);
    EXPECT_EQ(trace.cell.y, -1);
    // Hidden until the dot's top passes 274 - 15: from the sixth step on.
    EXPECT_EQ(trace.dots.size(), 194u);
    // Five of the 199 steps are hidden, which leaves 194 dots. They climb one pixel a step, so the
    // last lies 193 above the first: 259 - 193 = 66.
    EXPECT_EQ(trace.dots.front().y, 259);
    EXPECT_EQ(trace.dots.back().y, 66);

    const COLORREF back = Kit565ToColor(0x1234);
    m_Target.Clear(back);
    m_Gun.DrawTrace(&m_Target);
    CPixelReader px(m_Target);
    EXPECT_EQ(px.Count({0, 0, 240, 320}, MARK), 0);
    EXPECT_GT(px.Count({0, 0, 240, 320}, DOT), 100);
    for (const POINT& dot : trace.dots)
        EXPECT_TRUE(px.Is(dot.x + 14, dot.y + 14, DOT)) << dot.x << "," << dot.y;
}

TEST_F(BubbleGunTraceTest, TraceMarksTheLandingCell)
{
    SetGrid(m_Field, {"R G R G R G R"});
    m_Gun.m_nAngle = 0;
    const CBubbleGun::STrace trace = m_Gun.ComputeTrace();
    ASSERT_GE(trace.cell.x, 0);
    const POINT corner = m_Field.GetCellPos(trace.cell.x, trace.cell.y);
    EXPECT_EQ(trace.cell.y, 2);

    const COLORREF back = Kit565ToColor(0x1234);
    m_Target.Clear(back);
    m_Gun.DrawTrace(&m_Target);
    CPixelReader px(m_Target);
    // The right and bottom edges are exclusive, so this is a square of 2 by 2 pixels; the count of
    // 4 below shows there is no mark elsewhere.
    EXPECT_TRUE(px.All({corner.x + 14, corner.y + 14, corner.x + 16, corner.y + 16}, MARK));
    EXPECT_EQ(px.Count({0, 0, 240, 320}, MARK), 4);

    // Drawn with the gun only while the trace is on (the gun's own pictures stand outside it).
    const RECT above = {0, 10, 240, 200};
    // Wipes the mark and dots that DrawTrace left, which would otherwise be counted here.
    m_Target.Clear(back);
    m_Gun.Draw(&m_Target);
    EXPECT_EQ(px.Count(above, MARK), 0);
    EXPECT_EQ(px.Count(above, DOT), 0);
    m_Gun.AddTraceShots(1);
    m_Gun.Draw(&m_Target);
    EXPECT_EQ(px.Count(above, MARK), 4);
    EXPECT_GT(px.Count(above, DOT), 0);
}
TEST_F(BubbleGunTraceTest, TraceWithoutADotPictureDrawsNothing)
{
    m_Overrides["trace_dot"] = "SpriteEbm=3999\n";
    Relayout("");
    // A gun of its own, configured after the override, since m_Gun was already set up in SetUp.
    CBubbleGun gun;
    gun.SetField(&m_Field);
    gun.LoadConfig();
    ASSERT_EQ(gun.m_SmallTrace.GetWidth(), 0);
    SetGrid(m_Field, {"R G R G R G R"});
    gun.AddTraceShots(1);
    const CBubbleGun::STrace trace = gun.ComputeTrace();
    EXPECT_TRUE(trace.dots.empty());
    EXPECT_EQ(trace.cell.x, -1);
    const COLORREF back = Kit565ToColor(0x1234);
    m_Target.Clear(back);
    EXPECT_EQ(gun.Draw(&m_Target), S_OK);
    CPixelReader px(m_Target);
    EXPECT_EQ(px.Count({0, 10, 240, 200}, MARK), 0);
}
} // namespace
