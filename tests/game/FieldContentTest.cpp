// The field's part of the default content of both builds, loaded from the built archives as the game
// loads them: every section, key and picture the field reads is there, the store keeps its order, no
// value the field divides by is 0, a new game's field fits the screen above the rope, and the boards in
// the top corners stay clear of its first row.
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"
#include "core/settings/SettingsStores.h"
#include "game/CBubbleField.h"
#include "game/SpritePair.h"
#include "tests/game/CFakeGun.h"
#include "tests/game/ScriptedRandom.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct SBuild
{
    const char* program;
    LONG width, height;
};

class FieldContentTest : public ::testing::TestWithParam<SBuild>
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, m_Content.Status()); }

    const CIniSection* Section(const char* name)
    {
        const CIniSection* section = g_GuiSettings.FindSection(name);
        EXPECT_NE(nullptr, section) << "no section " << name;
        return section;
    }

    // Every key is present in the section.
    void ExpectKeys(const CIniSection* section, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            EXPECT_NE(nullptr, section->FindValue(key)) << "no key " << key;
    }

    // The picture of the id loads; its frames.
    int32_t Frames(DWORD id)
    {
        CSprite sprite;
        EXPECT_EQ(S_OK, LoadSpriteResource(&sprite, id)) << "picture " << id;
        return sprite.GetFrameCount();
    }

    CDefaultContent m_Content{GetParam().program};
};

RECT Moved(RECT rc, LONG dx, LONG dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const char* const kDecor[] = {"leftTree", "rightTree", "branches", "rope", "leftBranches", "rightBranches"};
} // namespace

TEST_P(FieldContentTest, StoreHoldsColoursThenBonusesThenTheBombThenTheChameleon)
{
    const CIniSection* store = Section(CBubbleField::DEFAULT_STORE);
    ASSERT_NE(nullptr, store);
    ExpectKeys(store,
               {"bubCount", "rowsXoffset", "rowsYoffset", "ScorePerDeadBubbleClassic",
                "ScorePefFallingBubbleClassic", "ScorePerDeadBubblePuzzle", "ScorePefFallingBubblePuzzle"});
    EXPECT_GT(store->GetInt("rowsYoffset", 0), 0);
    EXPECT_GT(store->GetInt("rowsXoffset", 0), 0);
    for (const char* key : {"ScorePerDeadBubbleClassic", "ScorePefFallingBubbleClassic",
                            "ScorePerDeadBubblePuzzle", "ScorePefFallingBubblePuzzle"})
        EXPECT_GT(store->GetInt(key, 0), 0) << key;

    CBubbleField field;
    ASSERT_EQ(S_OK, field.LoadStore(store));
    int32_t count = field.m_Store.GetSize() - 1, bonus = field.m_nFirstBonusIdx, bomb = field.m_nFirstBombIdx;
    ASSERT_GT(count, 0);
    // At least two colours (the chameleon's ceiling colour is one of the first B - 2), at most eight.
    EXPECT_GE(bonus, 3);
    EXPECT_LE(bonus, 9);
    EXPECT_GT(bomb, bonus);
    EXPECT_EQ(count, field.m_nFirstChameleonIdx);
    SIZE cell = field.m_Store[1].m_Pairs[CBubble::PAIR_ON_FIELD].image.GetSize(0);
    for (int32_t k = 1; k <= count; ++k)
    {
        SCOPED_TRACE("kind " + std::to_string(k));
        const CIniSection* section = g_GuiSettings.FindSection(store->FindValue(std::to_string(k).c_str()));
        ASSERT_NE(nullptr, section);
        CBubble kind;
        ASSERT_EQ(S_OK, kind.LoadFromConfig(section));
        EXPECT_EQ(k, kind.GetIndex());
        EXPECT_EQ(BUBSTATE_FIELD, kind.GetState());
        int32_t expected = k < bonus   ? BUBTYPE_PLAIN
                           : k < bomb  ? BUBTYPE_BONUS
                           : k == bomb ? BUBTYPE_BOMB
                                       : BUBTYPE_CHAMELEON;
        EXPECT_EQ(expected, kind.GetType());
        for (int pair = 0; pair < CBubble::PAIR_COUNT; ++pair)
        {
            const CBubble::SPair& p = kind.m_Pairs[pair];
            SCOPED_TRACE(CBubble::PAIR_KEYS[pair]);
            ASSERT_GT(p.image.GetFrameCount(), 0);
            EXPECT_EQ(p.image.GetFrameCount(), p.mask.GetFrameCount());
            EXPECT_EQ(cell.cx, p.image.GetSize(0).cx);
            EXPECT_EQ(cell.cy, p.image.GetSize(0).cy);
        }
        // A burst must end, and an overlay must be able to play again.
        const CBubble::SPair& dead = kind.m_Pairs[CBubble::PAIR_DEAD];
        EXPECT_TRUE(dead.image.GetFrameCount() == 1 || dead.image.m_bAnimAuto);
        EXPECT_GE(dead.image.GetFrameCount(), 4);
        for (int pair : {CBubble::PAIR_FLASH, CBubble::PAIR_STARS})
        {
            EXPECT_GT(kind.m_Pairs[pair].image.GetFrameCount(), 1);
            EXPECT_TRUE(kind.m_Pairs[pair].mask.m_bAnimAuto);
            EXPECT_FALSE(kind.m_Pairs[pair].mask.m_bAnimStop);
        }
    }
}

TEST_P(FieldContentTest, DecorEffectsAndParticlesAreComplete)
{
    const CIniSection* wnd = Section("main_wnd");
    const CIniSection* particle = Section("particle");
    ASSERT_TRUE(wnd && particle);
    for (const char* prefix : kDecor)
    {
        for (const char* suffix : {"Spt", "Mask"})
        {
            std::string key = std::string(prefix) + suffix;
            ExpectKeys(wnd, {key.c_str()});
            EXPECT_EQ(1, Frames(wnd->GetDword(key.c_str(), 0))) << key;
        }
    }
    ExpectKeys(wnd,
               {"background",         "leftTreeBubOffset",    "leftBranchesXOffset",  "leftBranchesYOffset",
                "rightTreeBubOffset", "rightBranchesXOffset", "rightBranchesYOffset", "ropeY",
                "bubFlashFrequency",  "bubFlashQuantity",     "bubStarsFrequency",    "bubStarsQuantity",
                "ParticlesQuantity",  "ParticlesInitialDX",   "ParticlesInitialDY",   "ParticlesRandomDX",
                "ParticlesRandomDY",  "ParticlesBaseDX",      "ParticlesBaseDY",      "bubFallingAccel"});
    CGameSurface background;
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(g_pResourceManager->GetResource(wnd->GetDword("background", 0), &data, &size));
    ASSERT_EQ(S_OK, background.CreateFromMemory(0, data, size));
    EXPECT_EQ(GetParam().width, background.GetWidth());
    EXPECT_EQ(GetParam().height, background.GetHeight());
    // Effects now and then (a frequency of 99 or more would mean never, a missing one almost always).
    for (const char* key : {"bubFlashFrequency", "bubStarsFrequency"})
    {
        EXPECT_GE(wnd->GetInt(key, 0), 90) << key;
        EXPECT_LT(wnd->GetInt(key, 0), 99) << key;
    }
    EXPECT_GE(wnd->GetInt("ParticlesRandomDX", 0), 1);
    EXPECT_GE(wnd->GetInt("ParticlesRandomDY", 0), 1);
    EXPECT_GT(wnd->GetInt("ParticlesQuantity", 0), 0);
    EXPECT_GT(wnd->GetDouble("bubFallingAccel", 0), 0);

    ExpectKeys(particle, {"ParticleSpt", "ParticleMask", "WaveSpt", "WaveMask", "ParticleAnimAuto",
                          "ParticleAnimSpeed", "ParticleAnimStep", "ParticleAnimEnd", "WaveAnimAuto",
                          "WaveAnimSpeed", "WaveAnimStep", "WaveAnimEnd", "particleDYOffset",
                          "particleDXOffset", "waveDYOffset", "waveDXOffset", "waveInitDX", "waveInitDY"});
    CParticle prototype;
    ASSERT_EQ(S_OK, prototype.Load());
    EXPECT_GE(prototype.GetFrameCount(), 2);
    EXPECT_EQ(prototype.GetFrameCount(), prototype.m_ParticleMask.GetFrameCount());
    EXPECT_EQ(prototype.m_Wave.GetFrameCount(), prototype.m_WaveMask.GetFrameCount());
    // Particles fall into the water, and waves drift out of it.
    EXPECT_GT(prototype.m_dParticleDYOffset, 0);
    EXPECT_NE(prototype.m_dWaveInitDX, 0);
    EXPECT_GE(prototype.m_dWaveInitDX * prototype.m_dWaveDXOffset, 0);
    // The crossbow's water lies below the rope and above the bottom the particles bounce at, so a
    // particle reaches it before it could bounce.
    ExpectKeys(wnd, {"waterSpt", "waterX", "waterY"});
    CSprite water;
    ASSERT_EQ(S_OK, LoadSpriteResource(&water, wnd->GetDword("waterSpt", 0)));
    int32_t waterY = wnd->GetInt("waterY", 0);
    EXPECT_GT(waterY, wnd->GetInt("ropeY", 0));
    EXPECT_LT(waterY + prototype.m_rcParticle.bottom, CParticle::MOVE_BOX.bottom);
    EXPECT_GT(water.GetSize().cx, 0);
}

TEST_P(FieldContentTest, NewGameFieldFitsEveryDifficultyAboveTheRope)
{
    const SBuild& build = GetParam();
    for (const char* level : {"easy_lvl", "medium_lvl", "hard_lvl"})
    {
        SCOPED_TRACE(level);
        const CIniSection* settings = g_GuiSettings.FindSection(level);
        int32_t cols = settings ? settings->GetInt("m_nFieldCols", 10) : 10;
        int32_t rows = settings ? settings->GetInt("m_nFieldInitRows", 5) : 5;
        CBubbleField field;
        CFakeGun gun;
        field.SetGun(&gun);
        ASSERT_EQ(S_OK, field.Init(RECT{0, 0, build.width, build.height}, 5, cols, nullptr));
        EXPECT_GE(field.m_oFieldRect.left, 0);
        EXPECT_LE(field.m_oFieldRect.right, build.width);
        for (int32_t i = 0; i < rows; ++i)
            field.AddRandomRow();
        // The starting rows stand well above the rope line, with room for several more.
        int32_t room = (field.GetRopeLine() - field.m_nLowestBubY) / field.m_nRowsYOffset;
        EXPECT_GE(room, 4) << "rows of room: " << room;
        EXPECT_LE(field.GetRopeLine(), build.height);
        EXPECT_TRUE(field.m_Rope.rc.bottom <= build.height);
    }
}

// The boards in the top corners, the game window's menu board on the left and the close window on the
// right, hang above the field's first row in every width a field takes (a difficulty's or a puzzle
// level's): neither its first nor its last cell, shifted or not, reaches under them.
TEST_P(FieldContentTest, CornerBoardsClearTheFirstRowInEveryFieldWidth)
{
    const CIniSection* wnd = Section("main_wnd");
    const CIniSection* close = Section("close_wnd");
    const CIniSection* menu = Section("mainwnd_menu_btn");
    ASSERT_TRUE(wnd && close && menu);
    RECT screen = {wnd->GetInt("wndTopX", -1), wnd->GetInt("wndTopY", -1), wnd->GetInt("wndBotX", -1),
                   wnd->GetInt("wndBotY", -1)};
    RECT rcClose = {}, rcMenu = {};
    ASSERT_TRUE(close->GetRect("close_wnd_rect", &rcClose));
    ASSERT_TRUE(menu->GetRect("rect", &rcMenu));
    // The menu board's rectangle is the game window's; the close window's the screen's.
    rcMenu = Moved(rcMenu, screen.left, screen.top);

    std::set<int32_t> widths;
    for (const char* level : {"easy_lvl", "medium_lvl", "hard_lvl"})
        widths.insert(Section(level)->GetInt("m_nFieldCols", -1));
    const std::string suffix = "_bubble_field";
    for (const CIniSection* pSection : g_GuiSettings.m_Sections)
    {
        std::string name = pSection->m_pName;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            widths.insert(pSection->GetInt("m_nCols", -1));
    }
    ASSERT_TRUE(widths.count(10)) << "the widest field";
    for (int32_t cols : widths)
    {
        SCOPED_TRACE(cols);
        CBubbleField field;
        CFakeGun gun;
        field.SetGun(&gun);
        ASSERT_EQ(S_OK, field.Init(screen, 5, cols, nullptr));
        const int32_t row = field.m_nFirstRowWithBubbles;
        for (int32_t shifted = 0; shifted <= 1; ++shifted)
        {
            const LONG dx = (shifted - field.m_RowShift[row]) * field.m_nRowsXOffset;
            RECT first = Moved(field.GetCellRect(row, 0), dx, 0);
            RECT last = Moved(field.GetCellRect(row, cols - 1), dx, 0);
            EXPECT_FALSE(Overlap(first, rcMenu)) << "shifted " << shifted;
            EXPECT_FALSE(Overlap(last, rcClose)) << "shifted " << shifted;
        }
    }
}

TEST_P(FieldContentTest, FieldDrawsItsBubblesOverTheDecor)
{
    const SBuild& build = GetParam();
    CBubbleField field;
    ASSERT_EQ(S_OK, field.Init(RECT{0, 0, build.width, build.height}, 5, 10, nullptr));
    CScriptedRandom random;
    for (int32_t i = 0; i < 10; ++i)
        random.Add({i});
    field.AddRandomRow();
    CMemoryBackBuffer target(build.width, build.height, RGB(255, 0, 255));
    field.Draw(&target);
    CPixelReader pixels(target);
    // The background covers the screen; each bubble shows its own colour at its centre.
    EXPECT_EQ(0, pixels.Count(RECT{0, 0, build.width, build.height}, RGB(255, 0, 255)));
    COLORREF first = pixels.Color(field.Cell(0, 1).m_oRect.left + field.GetCellWidth() / 2,
                                  field.Cell(0, 1).m_oRect.top + field.GetCellHeight() * 3 / 4);
    for (int32_t c = 1; c < 10; ++c)
    {
        const RECT& rc = field.Cell(c, 1).m_oRect;
        COLORREF centre =
            pixels.Color(rc.left + field.GetCellWidth() / 2, rc.top + field.GetCellHeight() * 3 / 4);
        if (field.Cell(c, 1).GetIndex() == field.Cell(0, 1).GetIndex())
            EXPECT_EQ(first, centre) << c;
        else
            EXPECT_NE(first, centre) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, FieldContentTest,
                         ::testing::Values(SBuild{"fizzlo", 480, 640}, SBuild{"fizzlo_qvga", 240, 320}),
                         [](const ::testing::TestParamInfo<SBuild>& info) {
                             return std::string(info.param.program);
                         });
