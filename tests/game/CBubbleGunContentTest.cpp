// The crossbow's part of the default content of both builds, loaded from the built archives as the game
// loads them: every picture and key the crossbow and its counter read is there, nothing it divides by
// is 0, the pictures sit where the layout says, a shot cycle runs through, and the difficulties differ.
#include "core/settings/CIniSection.h"
#include "core/settings/SettingsStores.h"
#include "game/CBubbleField.h"
#include "game/CBubbleGun.h"
#include "game/CGameSettings.h"
#include "tests/game/FieldGrid.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
struct SBuild
{
    const char* program;
    LONG width, height;
};

class GunContentTest : public ::testing::TestWithParam<SBuild>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, m_Content.Status());
        const SBuild& build = GetParam();
        ASSERT_EQ(S_OK, m_Field.Init(RECT{0, 0, build.width, build.height}, 5, 10, nullptr));
        m_Field.SetGun(&m_Gun);
    }

    CDefaultContent m_Content{GetParam().program};
    CBubbleField m_Field;
    CBubbleGun m_Gun;
};
} // namespace

TEST_P(GunContentTest, EveryPictureAndKeyIsThere)
{
    m_Gun.SetField(&m_Field);
    ASSERT_EQ(S_OK, m_Gun.LoadConfig());
    const CIniSection* wnd = g_GuiSettings.FindSection("main_wnd");
    ASSERT_NE(nullptr, wnd);
    for (const char* key : {"gunCenterX",
                            "gunCenterY",
                            "gunRotCoeff",
                            "bubYSpeed",
                            "waterAnimSpeed",
                            "TopBubPath",
                            "BotBubPath",
                            "CrossbowStartTick",
                            "CrossbowFrameSpeed",
                            "CrossbowFireSpeed",
                            "CrossbowFireFirstFrame",
                            "CrossbowFireLastFrame",
                            "CrossbowLoadFirstFrame",
                            "CrossbowLoadLastFrame",
                            "CrossbowAfterFirePause",
                            "BubblesStartTick",
                            "BubblesEndTick",
                            "PegDownStartTick",
                            "PegDownEndTick",
                            "PegUpStartTick",
                            "PegUpEndTick",
                            "FirstAmmoBubbleDX",
                            "FirstAmmoBubbleDY",
                            "WHSpeedCoeff",
                            "SpeedMultiply",
                            "NextDigitSpeedCoeff",
                            "digit1Rect",
                            "digit2Rect",
                            "digit3Rect",
                            "digit4Rect",
                            "digit5Rect"})
        EXPECT_NE(nullptr, wnd->FindValue(key)) << key;

    // Every pair holds frames, its picture and mask alike.
    const std::pair<const CSprite*, const CSprite*> pairs[] = {
        {&m_Gun.m_BackWash, &m_Gun.m_BackWashMask},
        {&m_Gun.m_FrontWash, &m_Gun.m_FrontWashMask},
        {&m_Gun.m_Water, &m_Gun.m_WaterMask},
        {&m_Gun.m_BoardWash, &m_Gun.m_BoardWashMask},
        {&m_Gun.m_BoardPeg, &m_Gun.m_BoardPegMask},
        {&m_Gun.m_Crossbow, &m_Gun.m_CrossbowMask},
        {&m_Gun.m_Wheel, &m_Gun.m_WheelMask},
        {&m_Gun.m_ScoreWheel.m_WheelBox, &m_Gun.m_ScoreWheel.m_WheelBoxMask},
        {&m_Gun.m_ScoreWheel.m_Digits, &m_Gun.m_ScoreWheel.m_DigitsMask},
    };
    for (const auto& [image, mask] : pairs)
    {
        EXPECT_GT(image->GetFrameCount(), 0);
        EXPECT_EQ(image->GetFrameCount(), mask->GetFrameCount());
        EXPECT_EQ(image->GetSize().cx, mask->GetSize().cx);
        EXPECT_EQ(image->GetSize().cy, mask->GetSize().cy);
    }
    EXPECT_GT(m_Gun.m_Water.GetFrameCount(), 1);
    EXPECT_GT(m_Gun.m_Wheel.GetFrameCount(), 1);

    // The trace's marks are bubble-sized: the field measures a moving bubble by its corner and width.
    const SIZE cell = m_Field.m_Store[1].m_Pairs[CBubble::PAIR_ON_FIELD].image.GetSize(0);
    for (const CBubble* mark : {&m_Gun.m_SmallTrace, &m_Gun.m_BigTrace})
    {
        EXPECT_EQ(cell.cx, mark->GetWidth());
        EXPECT_EQ(cell.cy, mark->GetHeight());
    }

    // The crossbow sound.
    const CIniSection* sound = g_SoundSettings.FindSection("crossbow_sound");
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(64, sound->GetInt("m_dwVolume", 0));
    EXPECT_NE(0u, sound->GetDword("m_dwSoundRCID", 0));
}

TEST_P(GunContentTest, NothingTheCrossbowDividesByIsZeroAndThePicturesFit)
{
    const SBuild& build = GetParam();
    m_Gun.SetField(&m_Field);
    ASSERT_EQ(S_OK, m_Gun.LoadConfig());
    EXPECT_NE(0, m_Gun.m_nBubSpeed);
    EXPECT_NE(m_Gun.BubblesEndTick, m_Gun.BubblesStartTick);
    EXPECT_NE(m_Gun.PegDownEndTick, m_Gun.PegDownStartTick);
    EXPECT_LT(m_Gun.m_ptTopBubPath.x, m_Gun.m_ptBotBubPath.x);
    EXPECT_GT(m_Gun.m_dFirstAmmoDX, 0);
    EXPECT_GT(m_Gun.m_ScoreWheel.m_dWHSpeedCoeff, 0);
    EXPECT_GT(m_Gun.m_ScoreWheel.m_dSpeedMultiply, 0);
    EXPECT_GT(m_Gun.m_ScoreWheel.m_dNextDigitSpeedCoeff, 0);

    // The crossbow turns about the middle of its square frames, and has all the frames the timeline shows.
    const SIZE bow = m_Gun.m_Crossbow.GetSize();
    EXPECT_GE(bow.cy, bow.cx);
    EXPECT_EQ(m_Gun.m_nGunCenterX, m_Gun.m_rcCrossbow.left + bow.cx / 2);
    EXPECT_EQ(m_Gun.m_nGunCenterY, m_Gun.m_rcCrossbow.top + bow.cy / 2);
    EXPECT_GE(m_Gun.m_Crossbow.GetFrameCount(), m_Gun.CrossbowLoadLastFrame);
    EXPECT_GE(m_Gun.m_Crossbow.GetFrameCount(), m_Gun.CrossbowFireLastFrame);
    EXPECT_LT(m_Gun.CrossbowFireFirstFrame, m_Gun.CrossbowFireLastFrame);
    EXPECT_LT(m_Gun.CrossbowLoadFirstFrame, m_Gun.CrossbowLoadLastFrame);
    // A shot straight up moves.
    EXPECT_GE(m_Gun.m_nAimLength / m_Gun.m_nBubSpeed, 1);

    // The counter: ten digits of whole height, each wheel a digit high, inside its box.
    const CScoreWheel& counter = m_Gun.m_ScoreWheel;
    EXPECT_EQ(0, (counter.m_rcDigits.bottom - counter.m_rcDigits.top) % 10);
    for (const CDigitWheel& w : counter.m_Wheels)
    {
        EXPECT_EQ(counter.m_nDigitHeight, w.m_rc.bottom - w.m_rc.top);
        EXPECT_EQ(counter.m_rcDigits.right - counter.m_rcDigits.left, w.m_rc.right - w.m_rc.left);
        EXPECT_GE(w.m_rc.left, counter.m_rcWheelBox.left);
        EXPECT_LE(w.m_rc.right, counter.m_rcWheelBox.right);
        EXPECT_GE(w.m_rc.top, counter.m_rcWheelBox.top);
        EXPECT_LE(w.m_rc.bottom, counter.m_rcWheelBox.bottom);
    }

    // Everything on screen, the crossbow and the splashes' water below the rope line.
    for (const RECT& rc : {m_Gun.m_rcBackWash, m_Gun.m_rcFrontWash, m_Gun.m_rcWater, m_Gun.m_rcBoardWash,
                           m_Gun.m_rcBoardPeg, m_Gun.m_rcWheel, counter.m_rcWheelBox})
    {
        EXPECT_GE(rc.left, 0);
        EXPECT_GE(rc.top, 0);
        EXPECT_LE(rc.right, build.width);
        EXPECT_LE(rc.bottom, build.height);
    }
    EXPECT_GT(m_Gun.m_rcCrossbow.top, m_Field.GetRopeLine());
    EXPECT_GT(m_Gun.m_rcWater.top, m_Field.GetRopeLine());
    EXPECT_LE(m_Gun.m_rcCrossbow.bottom, build.height);
}

TEST_P(GunContentTest, ShotCycleLoadsFromTheBeltAndStopsItAtThePeg)
{
    ASSERT_EQ(S_OK, m_Gun.Init(&m_Field, 30, 3, 5, 5, 5));
    m_Gun.StartLoading(TRUE);
    for (int i = 0; i < 5; ++i)
        m_Field.AddRandomRow();
    CMemoryBackBuffer target(GetParam().width, GetParam().height);
    for (int shot = 0; shot < 3; ++shot)
    {
        int ticks = 0;
        while (m_Gun.GetState() != GUN_READY && ticks < 100)
        {
            m_Gun.Tick();
            ASSERT_EQ(S_OK, m_Gun.Draw(&target));
            ++ticks;
        }
        ASSERT_EQ(GUN_READY, m_Gun.GetState());
        // A second of play at most between shots.
        EXPECT_LE(ticks, 30);
        // The bubble in the crossbow sits at the pivot; the belt waits at the peg, one touching the next.
        const CBubble& loaded = m_Gun.m_Loaded;
        EXPECT_EQ(m_Gun.m_nGunCenterX, loaded.GetRect().left + loaded.GetWidth() / 2);
        EXPECT_EQ(m_Gun.m_nGunCenterY, loaded.GetRect().top + loaded.GetHeight() / 2);
        ASSERT_EQ(3, m_Gun.m_Belt.GetSize());
        EXPECT_EQ(m_Gun.m_rcBoardPeg.left, m_Gun.m_Belt[0].GetRect().right);
        for (int32_t i = 1; i < 3; ++i)
            EXPECT_EQ(m_Gun.m_Belt[i - 1].GetRect().left, m_Gun.m_Belt[i].GetRect().right);
        // The belt runs along its board, and the peg stands on it.
        for (const CBubble& b : m_Gun.m_Belt)
        {
            EXPECT_GE(b.GetRect().bottom, m_Gun.m_rcBoardWash.top);
            EXPECT_LE(b.GetRect().bottom, m_Gun.m_rcBoardWash.bottom);
            EXPECT_GE(b.GetRect().left, 0);
        }
        EXPECT_TRUE(m_Gun.Fire().GetIndex() > 0);
    }
}

TEST_P(GunContentTest, CrossbowLooksUpAndTurnsWithTheAim)
{
    m_Gun.SetField(&m_Field);
    ASSERT_EQ(S_OK, m_Gun.LoadConfig());
    const SBuild& build = GetParam();
    CMemoryBackBuffer target(build.width, build.height);
    CPixelReader px(target);
    const COLORREF back = Kit565ToColor(0x1234);
    auto drawn = [&](int32_t angle) {
        target.Clear(back);
        m_Gun.m_nAngle = angle;
        m_Gun.DrawCrossbow(&target);
        return px.Bounds(back);
    };
    // Upright the crossbow stands symmetric about its pivot, its rail pointing up; turned, the rail points
    // along the aim.
    const RECT up = drawn(0);
    EXPECT_NEAR(m_Gun.m_nGunCenterX - up.left, up.right - m_Gun.m_nGunCenterX, 2);
    for (int32_t angle : {0, 4500, -4500, 8000})
    {
        SCOPED_TRACE(angle);
        drawn(angle);
        const double a = angle / 100 * 3.14159265358979 / 180;
        for (double part : {0.15, 0.25, 0.35})
        {
            const double d = part * m_Gun.m_nCrossbowSize;
            EXPECT_FALSE(px.Is((int)std::lround(m_Gun.m_nGunCenterX + d * std::sin(a)),
                               (int)std::lround(m_Gun.m_nGunCenterY - d * std::cos(a)), back))
                << part;
        }
        // Turned half-way, nothing stands where the upright rail's tip was (turned further, the soft tip
        // of a limb comes round to it).
        if (angle == 4500 || angle == -4500)
        {
            EXPECT_TRUE(
                px.Is(m_Gun.m_nGunCenterX, m_Gun.m_nGunCenterY - (int)(0.4 * m_Gun.m_nCrossbowSize), back));
        }
    }
}

TEST_P(GunContentTest, DifficultiesGrowHarder)
{
    CGameSettings easy, medium, hard;
    ASSERT_EQ(S_OK, easy.Load("easy_lvl"));
    ASSERT_EQ(S_OK, medium.Load("medium_lvl"));
    ASSERT_EQ(S_OK, hard.Load("hard_lvl"));
    const CGameSettings* levels[] = {&easy, &medium, &hard};
    for (int i = 0; i < 3; ++i)
    {
        const CGameSettings& s = *levels[i];
        SCOPED_TRACE(s.GetName());
        EXPECT_GE(s.m_nFieldCols, 3);
        EXPECT_LE(s.m_nFieldCols, 10);
        EXPECT_GE(s.m_nFieldInitRows, 1);
        EXPECT_LE(s.m_nFieldInitRows, 5);
        EXPECT_GE(s.m_nGunAmmoSize, 1);
        EXPECT_GE(s.m_nShowNextAmmo, 1);
        EXPECT_GT(s.m_nShootsToFieldDown, 0);
        EXPECT_GT(s.m_nShootsToNewRow, 0);
        // New rows come: the new-row count is not taken by the ceiling's every time.
        EXPECT_NE(0, s.m_nShootsToNewRow % s.m_nShootsToFieldDown);
        if (i == 0)
            continue;
        const CGameSettings& easier = *levels[i - 1];
        EXPECT_GE(s.m_nFieldInitRows, easier.m_nFieldInitRows);
        EXPECT_LT(s.m_nShootsToFieldDown, easier.m_nShootsToFieldDown);
        EXPECT_LT(s.m_nShootsToNewRow, easier.m_nShootsToNewRow);
        EXPECT_LE(s.m_nMaxAmmoBomb + s.m_nMaxAmmoMulticolors + s.m_nMaxAmmoPointers,
                  easier.m_nMaxAmmoBomb + easier.m_nMaxAmmoMulticolors + easier.m_nMaxAmmoPointers);
        EXPECT_LE(s.m_nShowNextAmmo, easier.m_nShowNextAmmo);
        EXPECT_LE(s.m_nShootsToTraceOff, easier.m_nShootsToTraceOff);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, GunContentTest,
                         ::testing::Values(SBuild{"fizzlo", 480, 640}, SBuild{"fizzlo_qvga", 240, 320}),
                         [](const ::testing::TestParamInfo<SBuild>& info) {
                             return std::string(info.param.program);
                         });
