#include "tests/game/FieldFixture.h"

#include "tests/support/CPixelReader.h"

#include <algorithm>
#include <vector>

namespace
{
using LayoutTest = FieldFixture;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}
} // namespace

TEST_F(LayoutTest, InitRefusesFewerThanOneRowOrThreeColumns)
{
    EXPECT_EQ(E_INVALIDARG, InitField(0, 7));
    EXPECT_EQ(E_INVALIDARG, InitField(8, 2));
    EXPECT_EQ(S_OK, InitField(8, 3));
    EXPECT_EQ(3, m_Field.m_nCols);
    EXPECT_EQ(9, m_Field.m_nRows);
}

TEST_F(LayoutTest, InitLaysOutTheGridCentredUnderTheCeiling)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    EXPECT_EQ("0 0 30 30", Text(m_Field.m_rcCell));
    EXPECT_EQ(15, m_Field.m_nRowsXOffset);
    EXPECT_EQ(26, m_Field.m_nRowsYOffset);
    // 15 + 7 x 30 = 225 wide, centred in 240: x0 = 7; top = 0 + branches 26 - 26.
    EXPECT_EQ("7 0 232 320", Text(m_Field.m_oFieldRect));
    EXPECT_EQ(1, m_Field.m_nFirstRowWithBubbles);
    EXPECT_EQ(1, m_Field.m_nLowestRow);
    EXPECT_EQ(0 + 26 + 30, m_Field.m_nLowestBubY);
    EXPECT_EQ(0, m_Field.m_nTotalBubbleCount);
    for (int32_t r = 0; r < m_Field.m_nRows; ++r)
    {
        EXPECT_EQ(r % 2 == 0 ? 1 : 0, m_Field.m_RowShift[r]) << r;
        for (int32_t c = 0; c < m_Field.m_nCols; ++c)
        {
            const CBubble& cell = m_Field.Cell(c, r);
            EXPECT_TRUE(SameRect(ExpectedCell(r, c), m_Field.GetCellRect(r, c))) << c << "," << r;
            // Every cell gets its place at once, the empty ones too.
            EXPECT_TRUE(SameRect(ExpectedCell(r, c), cell.m_oRect)) << c << "," << r;
            EXPECT_EQ(r == 0 ? 1 : 0, cell.m_nPhizBubIdx);
            EXPECT_EQ(BUBSTATE_HIDDEN, cell.m_curBubState);
            EXPECT_EQ(r == 0, cell.m_bBubHitUpWall != 0);
        }
    }
    EXPECT_TRUE(FieldInvariant(m_Field));
    EXPECT_EQ(m_Field.m_Store[1].m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames,
              m_Field.m_Scratch.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames);
}

TEST_F(LayoutTest, DecorStandsWhereTheOffsetsPutIt)
{
    Override("main_wnd", "leftTreeBubOffset=-2\nrightTreeBubOffset=3\nleftBranchesXOffset=4\n");
    ASSERT_EQ(S_OK, InitField(8, 7));
    // Left tree 6 x 60 ends at x0 - 2; its branches start 4 further right, 30 below the top.
    EXPECT_EQ("-1 0 5 60", Text(m_Field.m_LeftTree.rc));
    EXPECT_EQ("9 30 29 40", Text(m_Field.m_LeftBranches.rc));
    // Right tree from the grid's right edge + 3; its branches 20 to the left of it.
    EXPECT_EQ("235 0 241 60", Text(m_Field.m_RightTree.rc));
    EXPECT_EQ("215 30 235 40", Text(m_Field.m_RightBranches.rc));
    EXPECT_EQ("7 280 232 284", Text(m_Field.m_Rope.rc));
    EXPECT_EQ(ROPE_Y, m_Field.GetRopeLine());
    // The ceiling's branches: the whole width, bottom at the first cell's bottom.
    EXPECT_EQ("0 4 240 30", Text(m_Field.m_Branches.rc));
}

TEST_F(LayoutTest, OffsetsDefaultToHalfTheCell)
{
    m_Archive.AddSolidStrip(2060, 30, 26, {0xF800});
    m_Archive.AddSolidStrip(2061, 31, 30, {0xF800});
    Override("Store26", "bubCount=1\n1=bub26\n");
    Override("bub26", "res_type=bubble\nindex=1\nBubOnField=spr26\n");
    Override("spr26", "SpriteEbm=2060\n");
    Override("Store31", "bubCount=1\n1=bub31\nrowsYoffset=0\n");
    Override("bub31", "res_type=bubble\nindex=1\nBubOnField=spr31\n");
    Override("spr31", "SpriteEbm=2061\n");
    ASSERT_EQ(S_OK, InitField(8, 7, "Store26"));
    EXPECT_EQ(15, m_Field.m_nRowsXOffset);
    EXPECT_EQ(13, m_Field.m_nRowsYOffset);
    // An odd width halves down, and a row distance of 0 counts as not given.
    ASSERT_EQ(S_OK, InitField(7, 7, "Store31"));
    EXPECT_EQ(15, m_Field.m_nRowsXOffset);
    EXPECT_EQ(15, m_Field.m_nRowsYOffset);
    EXPECT_EQ(m_Field.GetCellRect(1, 0).left + 15, m_Field.GetCellRect(2, 0).left);
}

TEST_F(LayoutTest, GridThatDoesNotFitEitherWayIsRefused)
{
    // 7 columns fill 225 of 240 pixels, 8 more pixels would not fit; 10 rows of 30 fill 300 of 320.
    EXPECT_EQ(S_OK, InitField(10, 7));
    EXPECT_EQ(E_INVALIDARG, InitField(10, 8));
    EXPECT_EQ(E_INVALIDARG, InitField(11, 7));
    Override("main_wnd", "");
    RECT exact{0, 0, 225, 300};
    EXPECT_EQ(S_OK, m_Field.Init(exact, 10, 7, nullptr));
    EXPECT_EQ(0, m_Field.m_oFieldRect.left);
}

TEST_F(LayoutTest, InitFailsWithoutDecorOrStoreAndWithoutParticles)
{
    Override("main_wnd", "ropeSpt=9999\n");
    EXPECT_EQ(ERR_FAILED, InitField(8, 7));
    EXPECT_EQ(ERR_FAILED, m_Field.Init(SCREEN, 8, 7, "NoSuchStore"));
}

TEST_F(LayoutTest, InitWithoutParticleSectionGivesItsFailure)
{
    Override("particle", "WaveSpt=9999\n");
    EXPECT_EQ(ERR_FAILED, InitField(8, 7));
    // The grid stands all the same.
    EXPECT_EQ(9, m_Field.m_nRows);
}

TEST_F(LayoutTest, StoreFindsTheFirstOfEachSpecialKind)
{
    // Another store: its third kind is the first bonus, it has two bombs, no chameleon.
    Override("Small", "bubCount=4\n1=bub1\n2=bub2\n3=bub4\n4=bub7\n");
    Override("Small2", "bubCount=5\n1=bub1\n2=bub7\n3=bub4\n4=bub7\n5=bub2\n");
    ASSERT_EQ(S_OK, InitField());
    EXPECT_EQ(BONUS_R, m_Field.m_nFirstBonusIdx);
    EXPECT_EQ(BOMB, m_Field.m_nFirstBombIdx);
    EXPECT_EQ(CHAMELEON, m_Field.m_nFirstChameleonIdx);
    EXPECT_EQ(9, m_Field.m_Store.GetSize());
    EXPECT_EQ(10, m_Field.m_nScorePerDeadClassic);
    EXPECT_EQ(20, m_Field.m_nScorePerFallingClassic);
    EXPECT_EQ(15, m_Field.m_nScorePerDeadPuzzle);
    EXPECT_EQ(30, m_Field.m_nScorePerFallingPuzzle);

    // The old indices do not survive a new store.
    CBubbleField field;
    ASSERT_EQ(S_OK, field.Init(SCREEN, 8, 7, "Small"));
    EXPECT_EQ(3, field.m_nFirstBonusIdx);
    EXPECT_EQ(4, field.m_nFirstBombIdx);
    EXPECT_EQ(-1, field.m_nFirstChameleonIdx);
    ASSERT_EQ(S_OK, field.Init(SCREEN, 8, 7, "Small2"));
    EXPECT_EQ(2, field.m_nFirstBombIdx);
    EXPECT_EQ(3, field.m_nFirstBonusIdx);
    ASSERT_EQ(S_OK, field.Init(SCREEN, 8, 7, nullptr));
    EXPECT_EQ(CHAMELEON, field.m_nFirstChameleonIdx);
    EXPECT_EQ(BONUS_R, field.m_nFirstBonusIdx);
}

TEST_F(LayoutTest, StoreLoadingStopsAtAMissingNumberAndGoesOnAfterABadKind)
{
    Override("Gap", "bubCount=3\n1=bub1\n2=nosuchsection\n4=bub3\nrowsXoffset=4\n");
    Override("Bad", "bubCount=3\n1=bub1\n2=nosuchsection\n3=bub3\n");
    ASSERT_EQ(S_OK, InitField());
    EXPECT_EQ(E_INVALIDARG, m_Field.LoadStore(m_Settings.Section("Gap")));
    EXPECT_EQ(4, m_Field.m_Store.GetSize());
    EXPECT_EQ(-1, m_Field.m_nRowsXOffset); // not reached
    EXPECT_EQ(S_OK, m_Field.LoadStore(m_Settings.Section("Bad")));
    EXPECT_EQ(1, m_Field.m_Store[1].m_nPhizBubIdx);
    EXPECT_EQ(0, m_Field.m_Store[2].m_Pairs[CBubble::PAIR_ON_FIELD].image.GetFrameCount());
    EXPECT_EQ(3, m_Field.m_Store[3].m_nPhizBubIdx);
    EXPECT_EQ(E_INVALIDARG, m_Field.LoadStore(nullptr));
    EXPECT_EQ(1, m_Field.m_Store.GetSize());
}

TEST_F(LayoutTest, InitStartsAnEmptyFieldWhateverTheLastOneLeft)
{
    ASSERT_EQ(S_OK, InitField());
    SetGrid(m_Field, {"R R R R R R R", "G . . . . . .", "Y . . . . . ."});
    m_Field.m_DyingBubbles.Add(m_Field.m_Store[1]);
    m_Field.m_FallingBubbles.Add(m_Field.m_Store[2]);
    m_Field.SpawnParticles(50, 50);
    m_Field.m_Cells.Add(POINT{1, 1});
    ASSERT_GT(m_Field.m_nTotalBubbleCount, 0);
    ASSERT_GT(m_Field.m_Particles.GetSize(), 0);

    // Even a failing Init leaves nothing of the old game counted.
    EXPECT_EQ(E_INVALIDARG, InitField(0, 7));
    EXPECT_EQ(0, m_Field.m_nTotalBubbleCount);
    ASSERT_EQ(S_OK, InitField(5, 7));
    EXPECT_EQ(0, m_Field.m_nTotalBubbleCount);
    EXPECT_EQ(0, m_Field.m_DyingBubbles.GetSize());
    EXPECT_EQ(0, m_Field.m_FallingBubbles.GetSize());
    EXPECT_EQ(0, m_Field.m_Particles.GetSize());
    EXPECT_EQ(0, m_Field.m_Cells.GetSize());
    EXPECT_EQ(GridRows{}, DumpGrid(m_Field));
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(LayoutTest, CellFromPointFindsTheCellAndClampsIntoTheGrid)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    struct SCase
    {
        int x, y, col, row;
    } cases[] = {
        {7, 0, 0, 0},      // the grid's corner: row 0 is shifted, so x 7 is left of its first cell
        {22, 0, 0, 0},     // row 0's first cell
        {60, -40, 1, 0},   // above the grid: row 0
        {500, 30, 6, 1},   // right of the grid: the last column
        {-50, 30, 0, 1},   // left of it: the first
        {37, 52, 0, 2},    // exactly on row 2's top edge: row 2, although row 1 still covers it
        {37, 51, 1, 1},    // one pixel above: row 1, unshifted
        {51, 52, 0, 2},    // row 2 is shifted: (51 - 7 - 15) / 30 = 0
        {52, 52, 1, 2},    //                  (52 - 7 - 15) / 30 = 1
        {100, 1000, 2, 8}, // below the grid: the last row, which is shifted
    };
    for (const SCase& c : cases)
    {
        POINT p = m_Field.CellFromPoint(c.x, c.y);
        EXPECT_EQ(c.col, p.x) << c.x << "," << c.y;
        EXPECT_EQ(c.row, p.y) << c.x << "," << c.y;
    }
    // The stored corner of a cell, not a computed one; nothing outside the grid.
    m_Field.Cell(3, 2).SetRect(RECT{1, 2, 31, 32});
    EXPECT_EQ(1, m_Field.GetCellPos(3, 2).x);
    EXPECT_EQ(2, m_Field.GetCellPos(3, 2).y);
    EXPECT_EQ(0, m_Field.GetCellPos(7, 2).x);
    EXPECT_EQ(0, m_Field.GetCellPos(3, 9).y);
}

TEST_F(LayoutTest, NeighboursFollowTheShiftOfEachRow)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    auto neighbours = [&](int c, int r) {
        POINT out[6];
        int n = m_Field.GetNeighbours(c, r, out);
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "(" + std::to_string(out[i].x) + "," + std::to_string(out[i].y) + ")";
        return text;
    };
    // Row 3 is unshifted, rows 2 and 4 around it are shifted: the second neighbours lie to the left.
    EXPECT_EQ("(2,3)(4,3)(3,2)(2,2)(3,4)(2,4)", neighbours(3, 3));
    // Row 4 is shifted, rows 3 and 5 are not: to the right.
    EXPECT_EQ("(2,4)(4,4)(3,3)(4,3)(3,5)(4,5)", neighbours(3, 4));
    // Edges of the grid; the ceiling row is never a neighbour.
    EXPECT_EQ("(1,1)(0,2)", neighbours(0, 1));
    EXPECT_EQ("(5,2)(6,1)(6,3)", neighbours(6, 2));
    EXPECT_EQ("(5,8)(6,7)", neighbours(6, 8));
}

TEST_F(LayoutTest, LowestRowIsTheLowestThatHoldsABubble)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    SetGrid(m_Field, {"R . . . . . .", ". . . . . . .", ". . G . . . ."});
    EXPECT_EQ(3, m_Field.m_nLowestRow);
    EXPECT_EQ(3 * 26 + 30, m_Field.m_nLowestBubY);
    SetGrid(m_Field, {});
    EXPECT_EQ(1, m_Field.m_nLowestRow);
    EXPECT_EQ(56, m_Field.m_nLowestBubY);
}

TEST_F(LayoutTest, BackgroundHoldsTheDecorWithTheCeilingBranchesOnTop)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    ASSERT_NE(nullptr, m_Field.m_pBackground);
    m_Target.Clear(0x00FF00FF);
    m_Field.Draw(&m_Target);
    CPixelReader pixels(m_Target);
    EXPECT_TRUE(pixels.All(RECT{0, 4, 240, 30}, RGB(255, 255, 255)));   // ceiling branches over the trees
    EXPECT_TRUE(pixels.All(RECT{1, 30, 5, 60}, RGB(0, 255, 0)));        // the left tree below them
    EXPECT_TRUE(pixels.All(RECT{7, 280, 232, 284}, RGB(255, 255, 0)));  // the rope
    EXPECT_TRUE(pixels.All(RECT{40, 100, 200, 270}, RGB(0, 0, 0)));     // the background
    EXPECT_TRUE(pixels.All(RECT{7, 30, 27, 40}, RGB(0, 255, 255)));     // left branches
    EXPECT_EQ(0, pixels.Count(RECT{0, 0, 240, 4}, RGB(255, 255, 255))); // nothing above the branches

    // One ceiling move later the branches hang one row distance lower.
    m_Field.LowerCeiling();
    m_Field.Draw(&m_Target);
    EXPECT_TRUE(pixels.All(RECT{0, 30, 240, 56}, RGB(255, 255, 255)));
    EXPECT_TRUE(pixels.All(RECT{40, 4, 200, 30}, RGB(0, 0, 0)));
}

TEST_F(LayoutTest, CeilingDropsKeepTheBackgroundAWholeRenderingWouldMake)
{
    ASSERT_EQ(S_OK, InitField(8, 7));
    for (int drop = 1; drop <= 3; ++drop)
    {
        SCOPED_TRACE(drop);
        m_Field.LowerCeiling();
        ASSERT_NE(nullptr, m_Field.m_pBackground);
        const CGameSurface& kept = *m_Field.m_pBackground;
        std::vector<WORD> redrawn(kept.Pixels(), kept.Pixels() + kept.GetWidth() * kept.GetHeight());
        m_Field.RenderBackground();
        const CGameSurface& whole = *m_Field.m_pBackground;
        ASSERT_EQ(redrawn.size(), (size_t)whole.GetWidth() * whole.GetHeight());
        EXPECT_TRUE(std::equal(redrawn.begin(), redrawn.end(), whole.Pixels()));
    }
}

TEST_F(LayoutTest, DecorWithoutEffectKeysFlashesOnAlmostEveryTick)
{
    EXPECT_EQ(100, m_Field.m_nFlashFrequency);
    EXPECT_EQ(100, m_Field.m_nStarsFrequency);
    EXPECT_EQ(3, m_Field.m_nShootsToTraceOff);
    ASSERT_EQ(S_OK, InitField());
    Override("bare_wnd", "leftTreeSpt=2020\nleftTreeMask=2030\nrightTreeSpt=2021\nrightTreeMask=2031\n"
                         "branchesSpt=2022\nbranchesMask=2032\nropeSpt=2023\nropeMask=2033\n"
                         "leftBranchesSpt=2024\nleftBranchesMask=2034\nrightBranchesSpt=2025\n"
                         "rightBranchesMask=2035\n");
    m_Settings.Add("[bare_wnd]\n" + m_Overrides["bare_wnd"]);
    ASSERT_EQ(S_OK, m_Field.LoadDecor("bare_wnd"));
    EXPECT_EQ(0, m_Field.m_nFlashFrequency);
    EXPECT_EQ(0, m_Field.m_nStarsFrequency);
    EXPECT_EQ(0, m_Field.m_nParticlesRandomDX);
    EXPECT_EQ(ERR_FAILED, m_Field.LoadDecor("no_such_wnd"));
}
