/*
 * Drives the crossbow through its aim, its drag by pen, its shots, the trace that runs out after a
 * number of shots, and its drawing. Angles are hundredths of a degree, positive to the right, held
 * within 8000 either way. SetUp gives m_Gun its field and pictures but no bubbles, so tests that
 * need a loaded crossbow run StartClassic and TickUntilReady first. Fire moves it from ready to
 * firing, and ticks then take it through loading back to ready. Tests that change the layout or
 * the sounds do so before they build a gun of their own.
 */
#include "tests/game/BubbleGunFixture.h"

#include "tests/support/CPixelReader.h"
#include "tests/support/CTestSpeaker.h"

#include <gtest/gtest.h>

namespace
{
class BubbleGunAimTest : public BubbleGunFixture
{
protected:
    void SetUp() override
    {
        // The layout must be installed before LoadConfig reads it. A failed ASSERT in SetUp keeps
        // the test body from running.
        ASSERT_EQ(InitGunField(&m_Gun), S_OK);
        ASSERT_EQ(m_Gun.LoadConfig(), S_OK);
    }

    CBubbleGun m_Gun;
};

TEST_F(BubbleGunAimTest, LayoutGivesPivotAimLengthAndDragArea)
{
    EXPECT_EQ(m_Gun.m_nGunCenterX, CENTER_X);
    EXPECT_EQ(m_Gun.m_nGunCenterY, CENTER_Y);
    EXPECT_EQ(m_Gun.m_nCrossbowSize, 60);
    EXPECT_EQ(m_Gun.m_nAimLength, 30);
    // The picture, 40 wide, stands in a square of its longer side, 60, so that it has room to
    // turn: (60 - 40) / 2 = 10 pixels in from the left. The square's corner is the pivot less half
    // its side: 120 - 30 = 90 and 280 - 30 = 250.
    EXPECT_EQ(m_Gun.m_nRotPivotX, 10);
    EXPECT_EQ(m_Gun.m_nImageX, 90);
    EXPECT_EQ(m_Gun.m_nImageY, 250);
    EXPECT_EQ(m_Gun.m_rcCrossbow.left, CROSSBOW.left);
    EXPECT_EQ(m_Gun.m_rcCrossbow.bottom, CROSSBOW.bottom);
    EXPECT_EQ(m_Gun.m_nRotCoeff, 100); // not in the layout
    EXPECT_EQ(m_Gun.m_RotImage.GetWidth(), 60);
    EXPECT_EQ(m_Gun.m_RotMask.GetHeight(), 60);
    EXPECT_EQ(m_Gun.m_rcWater.top, 300);
}

TEST_F(BubbleGunAimTest, AimPointAndShotFollowTheAngleInWholeDegrees)
{
    struct Case
    {
        int32_t angle;
        POINT aim;
        double dx, dy;
    };
    // The angle is cut to whole degrees toward zero: 1099 aims like 1000, and -4599 like -4500.
    // The shot's step is the aim's distance from the pivot divided by m_nBubSpeed, again cut
    // toward zero, so a larger value makes a slower shot. At 4500 the aim is 21 right and 22 up,
    // and 21 / 6 and 22 / 6 both give 3; at 1000 the 5 pixels to the right give 0.
    const Case cases[] = {
        {0, {120, 250}, 0, -5},     {4500, {141, 258}, 3, -3},  {8000, {149, 274}, 4, -1},
        {-8000, {91, 274}, -4, -1}, {1000, {125, 250}, 0, -5},  {1050, {125, 250}, 0, -5},
        {1099, {125, 250}, 0, -5},  {-1050, {115, 250}, 0, -5}, {-1000, {115, 250}, 0, -5},
        {-4599, {99, 258}, -3, -3},
    };
    // Only the size of the speed counts; a negative one must not send the shot backwards.
    for (int32_t speed : {6, -6})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << " speed " << speed);
            m_Gun.m_nBubSpeed = speed;
            m_Gun.SetState(GUN_READY);
            m_Gun.m_nAngle = c.angle;
            // The angle was set without Rotate, so the aim point has to be brought up to date
            // before Fire takes the direction from it.
            m_Gun.UpdateAimPoint();
            EXPECT_EQ(m_Gun.m_nAimX, c.aim.x);
            EXPECT_EQ(m_Gun.m_nAimY, c.aim.y);
            CBubble shot = m_Gun.Fire();
            EXPECT_EQ(m_Gun.GetState(), GUN_FIRING);
            EXPECT_DOUBLE_EQ(shot.GetDX(), c.dx);
            EXPECT_DOUBLE_EQ(shot.GetDY(), c.dy);
            EXPECT_EQ(shot.GetState(), BUBSTATE_FIELD);
        }
}

TEST_F(BubbleGunAimTest, WithoutShotSpeedTheCrossbowCannotFire)
{
    StartClassic(m_Gun);
    TickUntilReady(m_Gun);
    // The speed is a divisor, so 0 gives no direction at all. Fire then returns an empty bubble
    // (index 0), stays ready and uses up none of the trace's shots.
    m_Gun.m_nBubSpeed = 0;
    m_Gun.AddTraceShots(2);
    CBubble shot = m_Gun.Fire();
    EXPECT_EQ(shot.GetIndex(), 0);
    EXPECT_EQ(m_Gun.GetState(), GUN_READY);
    EXPECT_EQ(m_Gun.m_nShootsToOff, 2);
    EXPECT_TRUE(m_Gun.ComputeTrace().dots.empty());
    EXPECT_EQ(m_Gun.Draw(&m_Target), S_OK);
}

TEST_F(BubbleGunAimTest, RotateClampsAndStandsStillWhileFiring)
{
    struct Step
    {
        int32_t state, delta, angle;
    };
    // Each step goes on from the angle the last one left: -7500 - 600 would be -8100 and stops at
    // -8000, and 7999 + 2 stops at 8000. Loading does not hold the crossbow, firing does.
    const Step steps[] = {{GUN_READY, 20000, 8000},  {GUN_READY, -20000, -8000}, {GUN_LOADING, 500, -7500},
                          {GUN_FIRING, 3000, -7500}, {GUN_READY, -600, -8000},   {GUN_READY, 8000, 0},
                          {GUN_LOADING, 7999, 7999}, {GUN_READY, 2, 8000}};
    for (const Step& s : steps)
    {
        m_Gun.SetState(s.state);
        m_Gun.Rotate(s.delta);
        EXPECT_EQ(m_Gun.m_nAngle, s.angle) << "state " << s.state << " delta " << s.delta;
    }
}

TEST_F(BubbleGunAimTest, DragTurnsTheCrossbowOnlyWhenItStartsOnIt)
{
    struct Case
    {
        POINT down;
        int32_t state;
        std::vector<int32_t> moves; // x of each move, y 100 (outside the crossbow)
        int32_t angle;
        int32_t up;
    };
    // One pixel of drag is 100 units, one degree: from 140 to 158 makes 1800. The right and bottom
    // edges of the crossbow's rectangle belong to it, unlike in the usual RECT test.
    const Case cases[] = {
        {{99, 280}, GUN_READY, {95, 90}, 0, 0},                            // starts left of it
        {{120, 249}, GUN_READY, {125}, 0, 0},                              // starts above it
        {{120, 280}, GUN_READY, {115}, -500, GUN_READY_TO_FIRE},           // 5 px left: -5 degrees
        {{140, 310}, GUN_READY, {150, 160, 158}, 1800, GUN_READY_TO_FIRE}, // corner included, moves outside
        {{100, 250}, GUN_LOADING, {103}, 300, 0},                          // loading: turns, no shot
        {{120, 280}, GUN_FIRING, {130}, 0, 0},                             // firing: no turn
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "down " << c.down.x << "," << c.down.y);
        m_Gun.m_nAngle = 0;
        m_Gun.SetState(c.state);
        EXPECT_EQ(m_Gun.OnPenDown(c.down), S_OK);
        for (int32_t x : c.moves)
            EXPECT_EQ(m_Gun.OnPenMove(POINT{x, 100}), S_OK);
        EXPECT_EQ(m_Gun.m_nAngle, c.angle);
        EXPECT_EQ(m_Gun.OnPenUp(), c.up);
        EXPECT_EQ(m_Gun.OnPenUp(), 0); // the drag is over
    }
}

TEST_F(BubbleGunAimTest, TraceGoesOffAfterItsShots)
{
    StartClassic(m_Gun);
    TickUntilReady(m_Gun);
    // Shots add up: 2 and then 1 more make three.
    EXPECT_EQ(m_Gun.AddTraceShots(2), 1);
    EXPECT_EQ(m_Gun.AddTraceShots(1), 1);
    EXPECT_TRUE(m_Gun.m_bShowTrace);
    for (int shot = 1; shot <= 3; ++shot)
    {
        m_Gun.Fire();
        EXPECT_EQ(m_Gun.m_nShootsToOff, 3 - shot);
        EXPECT_TRUE(m_Gun.m_bShowTrace) << "shot " << shot;
        // Fire lowers the count at once, but the trace goes off only when loading begins, at tick
        // 10. So after the third shot the count is 0 and the trace still shows for nine ticks.
        for (int t = 1; t < 10; ++t) // the firing ticks keep it on
        {
            m_Gun.Tick();
            ASSERT_TRUE(m_Gun.m_bShowTrace) << "shot " << shot << " tick " << t;
        }
        m_Gun.Tick(); // loading begins
        EXPECT_EQ(m_Gun.m_bShowTrace, shot < 3) << "shot " << shot;
        TickUntilReady(m_Gun);
    }
    m_Gun.Fire();
    EXPECT_EQ(m_Gun.m_nShootsToOff, 0); // shots while it is off do not count
}

TEST_F(BubbleGunAimTest, ScalarKeysAreReadEvenWhenAPictureIsMissing)
{
    Relayout("backWashSpt=3999\n");
    // A new gun, since m_Gun already took its pictures from the unchanged layout in SetUp.
    // LoadConfig reports the missing picture but still reads the keys that follow it.
    CBubbleGun gun;
    EXPECT_EQ(gun.LoadConfig(), ERR_FAILED);
    EXPECT_EQ(gun.m_BackWash.GetFrameCount(), 0);
    EXPECT_EQ(gun.m_nBubSpeed, 6);
    EXPECT_EQ(gun.m_nGunCenterX, CENTER_X);
    EXPECT_EQ(gun.m_nCrossbowSize, 60);
    EXPECT_EQ(gun.CrossbowLoadLastFrame, 8);
    EXPECT_DOUBLE_EQ(gun.m_dFirstAmmoDX, 5.0);
    EXPECT_EQ(gun.m_ScoreWheel.m_nDigitHeight, 2);
    EXPECT_EQ(gun.m_SmallTrace.GetWidth(), 30);
}

TEST_F(BubbleGunAimTest, ShotPlaysTheCrossbowSound)
{
    CTestSpeaker speaker(&m_Archive.Manager());
    m_Archive.AddBytes(3030, CTestSpeaker::Wav(4000), u"WAVE");
    m_Archive.Install();
    CTestSettings sounds("[crossbow_sound]\nm_dwSoundRCID=3030\nm_dwVolumeDownSpeed=0\nm_dwVolume=64\n",
                         &g_SoundSettings);
    // The sound is loaded as the gun is constructed, before LoadConfig, so the wave and the sound
    // settings have to be in place by now.
    CBubbleGun gun;
    ASSERT_TRUE(gun.m_CrossbowSound.IsLoaded());
    gun.LoadConfig();
    EXPECT_FALSE(gun.m_CrossbowSound.IsPlaying());
    gun.Fire();
    EXPECT_TRUE(gun.m_CrossbowSound.IsPlaying());
    EXPECT_EQ(gun.m_CrossbowSound.GetVolume(), 64);
}

// The turned crossbow: a 3 x 9 bar, red at the top, turning about (120, 280) in a 9 x 9 square.
TEST_F(BubbleGunAimTest, CrossbowIsDrawnTurnedAboutThePivot)
{
    Relayout("crossBowSpt=3022\ncrossBowMask=3023\n");
    CBubbleGun gun;
    gun.LoadConfig();
    ASSERT_EQ(gun.m_nCrossbowSize, 9);
    const COLORREF back = Kit565ToColor(0x1234), red = Kit565ToColor(0xF800), green = Kit565ToColor(0x07E0),
                   blue = Kit565ToColor(0x001F);
    auto draw = [&](int32_t angle) {
        gun.m_nAngle = angle;
        // With all else in one colour, Bounds(back) gives the box around what was drawn.
        m_Target.Clear(back);
        EXPECT_EQ(gun.DrawCrossbow(&m_Target), S_OK);
    };
    CPixelReader px(m_Target);

    draw(0);
    EXPECT_TRUE(px.All({119, 276, 122, 279}, red));
    EXPECT_TRUE(px.All({119, 279, 122, 282}, green));
    EXPECT_TRUE(px.All({119, 282, 122, 285}, blue));
    EXPECT_EQ(px.Bounds(back).left, 119);
    EXPECT_EQ(px.Bounds(back).right, 122);
    EXPECT_EQ(px.Bounds(back).top, 276);
    EXPECT_EQ(px.Bounds(back).bottom, 285);

    draw(4500); // turned right: the red end up and to the right, the blue end down and to the left
    EXPECT_TRUE(px.Is(120, 280, green));
    // The middle of the red third is 3 pixels from the pivot; at 45 degrees that is about 2 right
    // and 2 up, from (120, 280) to (122, 278).
    EXPECT_TRUE(px.Is(122, 278, red) && px.Is(123, 277, red));
    EXPECT_TRUE(px.Is(118, 282, blue) && px.Is(117, 283, blue));
    EXPECT_TRUE(px.Is(120, 276, back)); // where the red end stood
    EXPECT_TRUE(px.Is(120, 284, back));
    EXPECT_TRUE(px.Is(117, 277, back)); // nothing turned the other way
    EXPECT_TRUE(px.Is(123, 283, back));
    const RECT square = {116, 276, 125, 285};
    RECT bounds = px.Bounds(back);
    EXPECT_GE(bounds.left, square.left);
    EXPECT_LE(bounds.right, square.right);
    EXPECT_GE(bounds.top, square.top);
    EXPECT_LE(bounds.bottom, square.bottom);

    draw(0); // back again: nothing of the turned picture is left
    EXPECT_TRUE(px.Is(122, 278, back));
    EXPECT_TRUE(px.All({119, 276, 122, 279}, red));
}

TEST_F(BubbleGunAimTest, CrossbowShowsEachNewFrameAtOnce)
{
    StartClassic(m_Gun);
    TickUntilReady(m_Gun);
    CPixelReader px(m_Target);
    // The angle stays the same throughout, so a turned picture that was renewed only on rotation
    // would go on showing the old frame.
    auto centre = [&] {
        m_Gun.DrawCrossbow(&m_Target);
        return px.Color(CENTER_X, 255); // above the loaded bubble
    };
    EXPECT_EQ(centre(), Kit565ToColor(0x4208)); // the last loading frame, 7
    m_Gun.Fire();
    EXPECT_EQ(centre(), Kit565ToColor(0xF800)); // the first firing frame, 0
    // Two ticks, as a firing frame lasts two.
    m_Gun.Tick();
    m_Gun.Tick();
    EXPECT_EQ(centre(), Kit565ToColor(0x07E0)); // frame 1
}
} // namespace
