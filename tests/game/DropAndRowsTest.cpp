// Dropping what no longer hangs, falling and bursting bubbles frame by frame, ceiling moves, new rows
// and the flash and star effects.
#include "tests/game/FieldFixture.h"
#include "tests/game/ScriptedRandom.h"
#include "tests/support/CPixelReader.h"

namespace
{
class DropAndRowsTest : public FieldFixture
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, InitField(8, 7)); }

    bool HasColour(const RECT& rc, COLORREF colour) { return CPixelReader(m_Target).All(rc, colour); }
};
} // namespace

TEST_F(DropAndRowsTest, DropTable)
{
    struct SCase
    {
        const char* name;
        GridRows in;
        int32_t dropped;
        GridRows out;
        std::string falling;
    } cases[] = {
        {"everything hangs",
         {"R G . . . . .", " Y . . . . . .", "G . . . . . ."},
         0,
         {"R G . . . . .", " Y . . . . . .", "G . . . . . ."},
         ""},
        {"through a diagonal",
         {". G . . . . .", " Y . . . . . .", "G . . . . . ."},
         0,
         {". G . . . . .", " Y . . . . . .", "G . . . . . ."},
         ""},
        {"the wrong diagonal does not hold",
         {". . G . . . .", " Y . . . . . .", "G . . . . . ."},
         2,
         {". . G . . . ."},
         "GY"},
        // Floating in rows 5 and 6: the lower one comes first, each row from the left.
        {"bottom row first",
         {"R . . . . . .", " . . . . . . .", ". . . . . . .", " . . . . . . .", ". . G Y . . .",
          " . Y . . . . ."},
         3,
         {"R . . . . . ."},
         "YGY"},
        {"nothing hangs", {}, 0, {}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, InitField(8, 7));
        SetGrid(m_Field, c.in);
        int32_t total = m_Field.m_nTotalBubbleCount;
        EXPECT_EQ(c.dropped, m_Field.DropFloating());
        EXPECT_EQ(c.out, DumpGrid(m_Field));
        EXPECT_EQ(c.falling, Kinds(m_Field.m_FallingBubbles));
        EXPECT_EQ(total - c.dropped, m_Field.m_nTotalBubbleCount);
        EXPECT_EQ(0, m_Field.m_Cells.GetSize());
        EXPECT_TRUE(FieldInvariant(m_Field));
    }
}

TEST_F(DropAndRowsTest, DyingCellsHoldOthersAndOtherStatesDoNot)
{
    // A cell marked dying still holds what hangs from it; one in another state (here unmasked) does not.
    SetGrid(m_Field, {"R . . . Y . .", " G . . . G . ."});
    m_Field.Cell(0, 1).SetState(BUBSTATE_DYING);
    m_Field.Cell(4, 1).SetState(BUBSTATE_FIELD_UNMASKED);
    EXPECT_EQ(2, m_Field.DropFloating());
    EXPECT_EQ("GY", Kinds(m_Field.m_FallingBubbles));
    EXPECT_EQ((GridRows{"R . . . . . .", " G . . . . . ."}), DumpGrid(m_Field));
    m_Field.Cell(0, 1).SetState(BUBSTATE_FIELD);
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(DropAndRowsTest, DroppedBubbleFallsFromItsCellAndLeavesItEmpty)
{
    SetGrid(m_Field, {". . . . . . .", " . . G . . . ."});
    ASSERT_EQ(1, m_Field.DropFloating());
    const CBubble& falling = m_Field.m_FallingBubbles[0];
    EXPECT_EQ(BUBSTATE_FALLING, falling.GetState());
    EXPECT_DOUBLE_EQ(0, falling.GetDX());
    EXPECT_DOUBLE_EQ(0.5, falling.GetDY());
    EXPECT_EQ(ExpectedCell(2, 2).left, falling.m_oRect.left);
    EXPECT_EQ(ExpectedCell(2, 2).top, falling.m_oRect.top);
    EXPECT_FALSE(falling.m_bBubCantFall);
    EXPECT_EQ(0, m_Field.Cell(2, 2).GetIndex());
    EXPECT_EQ(ExpectedCell(2, 2).left, m_Field.Cell(2, 2).m_oRect.left);
}

TEST_F(DropAndRowsTest, FallingBubbleAcceleratesEachDrawnFrame)
{
    SetGrid(m_Field, {". . . . . . .", " . . G . . . ."});
    ASSERT_EQ(1, m_Field.DropFloating());
    double y = m_Field.m_FallingBubbles[0].GetY();
    for (double step : {0.5, 1.0, 1.5, 2.0})
    {
        m_Field.Draw(&m_Target);
        y += step;
        EXPECT_DOUBLE_EQ(y, m_Field.m_FallingBubbles[0].GetY());
    }
    // No drawing, no falling.
    m_Field.Draw(nullptr);
    EXPECT_DOUBLE_EQ(y, m_Field.m_FallingBubbles[0].GetY());
    // It was drawn where it stands, with its falling look (the field picture here).
    EXPECT_TRUE(HasColour(m_Field.m_FallingBubbles[0].m_oRect, RGB(0, 255, 0)));
}

TEST_F(DropAndRowsTest, FallingBubbleSplashesBelowTheRopeLine)
{
    // Height 30: retired once its y exceeds 280 - 15; at 265 exactly it is drawn once more.
    CBubble b = Shot(G, 100, 264.5, 0, 0.5);
    b.StartFalling();
    m_Field.m_FallingBubbles.Add(b);
    m_Field.Draw(&m_Target);
    ASSERT_EQ(1, m_Field.m_FallingBubbles.GetSize());
    EXPECT_DOUBLE_EQ(265, m_Field.m_FallingBubbles[0].GetY());
    EXPECT_TRUE(HasColour(RECT{100, 265, 130, 295}, RGB(0, 255, 0)));
    EXPECT_TRUE(m_Sounds.Ids().empty());

    m_Target.Clear(0);
    m_Field.Draw(&m_Target);
    EXPECT_EQ(0, m_Field.m_FallingBubbles.GetSize());
    ASSERT_EQ(1, m_Field.m_DyingBubbles.GetSize());
    EXPECT_EQ(BUBSTATE_HIDDEN, m_Field.m_DyingBubbles[0].GetState());
    EXPECT_EQ(0, m_Field.m_DyingBubbles[0].GetIndex());
    EXPECT_EQ((std::vector<DWORD>{SND_BUBBLE_FELL}), m_Sounds.Ids());
    EXPECT_EQ(0, CPixelReader(m_Target).Count(RECT{100, 266, 130, 296}, RGB(0, 255, 0))); // not drawn

    // The next drawn frame splashes it where it stood, from the effects' numbers alone.
    CScriptedRandom random({99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                           CScriptedRandom::EFFECTS);
    CScriptedRandom none; // the game's stream is not drawn
    m_Field.Draw(&m_Target);
    EXPECT_EQ(0, m_Field.m_DyingBubbles.GetSize());
    ASSERT_EQ(6, m_Field.m_Particles.GetSize());
    EXPECT_TRUE(random.AllDrawn());
    EXPECT_EQ(100 + 15 - 2, m_Field.m_Particles[0].m_rcParticle.left);
    EXPECT_EQ(266 + 15 - 2, m_Field.m_Particles[0].m_rcParticle.top);
}

TEST_F(DropAndRowsTest, BurstBubbleShowsItsLastFrameOnceThenSplashes)
{
    SetGrid(m_Field, {"R R . . . . ."});
    CBubble shot = Shot(R, 67, 120, 0, -6);
    while (m_Field.StepShot(&shot) == 0)
    {
    }
    ASSERT_EQ(3, m_Field.m_DyingBubbles.GetSize());
    RECT first = RECT{70, 35, 95, 55}; // inside the shot's cell, which leads the list, below the branches
    // Burst frames: grey, then dark grey (the last), then nothing, then the splash.
    m_Field.Draw(&m_Target);
    EXPECT_TRUE(HasColour(first, RGB(132, 130, 132)));
    m_Field.Draw(&m_Target);
    EXPECT_TRUE(HasColour(first, RGB(66, 65, 66)));
    m_Field.Draw(&m_Target);
    EXPECT_TRUE(HasColour(first, RGB(0, 0, 0)));
    EXPECT_EQ(3, m_Field.m_DyingBubbles.GetSize());
    EXPECT_EQ(0, m_Field.m_Particles.GetSize());
    // Each splash draws r (0: no twins), then three numbers for each of its three particles, all from
    // the effects' stream.
    CScriptedRandom random({}, CScriptedRandom::EFFECTS);
    random.Add(std::vector<int32_t>(3 * 10, 0));
    CScriptedRandom none;
    m_Field.Draw(&m_Target);
    EXPECT_EQ(0, m_Field.m_DyingBubbles.GetSize());
    EXPECT_EQ(9, m_Field.m_Particles.GetSize());
    EXPECT_TRUE(random.AllDrawn());
}

TEST_F(DropAndRowsTest, LowerCeilingMovesEverythingOneRowDown)
{
    SetGrid(m_Field, {"R G . . . . R", " Y . . . . . Y"});
    int32_t total = m_Field.m_nTotalBubbleCount;
    RECT branches = m_Field.m_Branches.rc;
    EXPECT_EQ(1, m_Field.LowerCeiling());
    EXPECT_EQ(10, m_Field.m_nRows);
    EXPECT_EQ(2, m_Field.m_nFirstRowWithBubbles);
    EXPECT_EQ(3, m_Field.m_nLowestRow);
    EXPECT_EQ(3 * 26 + 30, m_Field.m_nLowestBubY);
    // The rows keep their shift as they move; the new ceiling row is the opposite of the row below.
    EXPECT_EQ((GridRows{"R G . . . . R", " Y . . . . . Y"}), DumpGrid(m_Field));
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0, 1}),
              (std::vector<int32_t>{m_Field.m_RowShift[0], m_Field.m_RowShift[1], m_Field.m_RowShift[2],
                                    m_Field.m_RowShift[3]}));
    EXPECT_EQ(52, m_Field.Cell(0, 2).m_oRect.top);
    EXPECT_EQ(7, m_Field.Cell(0, 2).m_oRect.left);
    EXPECT_EQ(78 + 0, m_Field.Cell(6, 3).m_oRect.top);
    EXPECT_EQ(7 + 180 + 15, m_Field.Cell(6, 3).m_oRect.left);
    EXPECT_EQ(total, m_Field.m_nTotalBubbleCount);
    EXPECT_EQ(branches.top + 26, m_Field.m_Branches.rc.top);
    EXPECT_EQ(branches.bottom + 26, m_Field.m_Branches.rc.bottom);
    EXPECT_EQ((std::vector<DWORD>{SND_CEILING_DOWN}), m_Sounds.Ids());
    EXPECT_EQ(1, m_Gun.m_nInvalidations);
    EXPECT_TRUE(FieldInvariant(m_Field));

    // After k moves there are k + 1 hidden rows; a shot still rests under the lowest of them.
    m_Field.LowerCeiling();
    EXPECT_EQ(3, m_Field.m_nFirstRowWithBubbles);
    EXPECT_TRUE(FieldInvariant(m_Field));
    CBubble shot = Shot(G, 127, 200, 0, -6);
    while (m_Field.StepShot(&shot) == 0)
    {
    }
    EXPECT_EQ((GridRows{"R G . . G . R", " Y . . . . . Y"}), DumpGrid(m_Field));
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(DropAndRowsTest, RandomRowHangsUnderTheCeilingInAnyColourButNoSpecialKind)
{
    SetGrid(m_Field, {"R G . . . . ."});
    CScriptedRandom random({0, 1, 2, 3, 4, 5, 2147483647});
    EXPECT_EQ(1, m_Field.AddRandomRow());
    EXPECT_TRUE(random.AllDrawn());
    // rand() % 3 + 1: every colour, the last one included.
    EXPECT_EQ((GridRows{" R G Y R G Y G", "R G . . . . ."}), DumpGrid(m_Field));
    EXPECT_EQ(9, m_Field.m_nTotalBubbleCount);
    EXPECT_EQ(1, m_Field.m_nFirstRowWithBubbles);
    EXPECT_EQ(2, m_Field.m_nLowestRow);
    EXPECT_EQ(10, m_Field.m_nRows);
    EXPECT_EQ(ExpectedCell(1, 0).left + 15, m_Field.Cell(0, 1).m_oRect.left);
    EXPECT_EQ(BUBSTATE_FIELD, m_Field.Cell(0, 1).GetState());
    EXPECT_EQ(BUBTYPE_PLAIN, m_Field.Cell(6, 1).GetType());
    EXPECT_EQ((std::vector<DWORD>{SND_NEW_ROW}), m_Sounds.Ids());
    EXPECT_EQ(1, m_Gun.m_nInvalidations);
    EXPECT_TRUE(FieldInvariant(m_Field));
    // The next row is shifted the other way.
    random.Add({0, 0, 0, 0, 0, 0, 0});
    m_Field.AddRandomRow();
    EXPECT_EQ(0, m_Field.m_RowShift[1]);
    EXPECT_EQ(1, m_Field.m_RowShift[2]);
    EXPECT_EQ(16, m_Field.m_nTotalBubbleCount);
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(DropAndRowsTest, RandomRowAsTheLastRowIsNotShifted)
{
    // A field whose rows are all ceiling rows, as a loaded layout may leave it.
    m_Field.m_nFirstRowWithBubbles = m_Field.m_nRows;
    for (int32_t r = 1; r < m_Field.m_nRows; ++r)
        for (int32_t c = 0; c < 7; ++c)
        {
            m_Field.Cell(c, r) = m_Field.m_Store[1];
            m_Field.Cell(c, r).m_bBubHitUpWall = TRUE;
            m_Field.Cell(c, r).SetState(BUBSTATE_HIDDEN);
        }
    CScriptedRandom random({0, 0, 0, 0, 0, 0, 0});
    m_Field.AddRandomRow();
    EXPECT_EQ(10, m_Field.m_nRows);
    EXPECT_EQ(0, m_Field.m_RowShift[9]);
    EXPECT_EQ(7, m_Field.m_nTotalBubbleCount);
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(DropAndRowsTest, EffectsTable)
{
    SetGrid(m_Field, {"R R R R R R R", " R R R R R R R"});
    struct SCase
    {
        const char* name;
        int32_t frequency, quantity, running;
        std::vector<int32_t> random; // flashes, then stars (frequency 100: r only)
        int32_t flashing;            // cells flashing afterwards
        int32_t sounds;
    } cases[] = {
        {"frequency 99 never", 99, 5, 0, {99, 99}, 0, 0},
        {"above the frequency", 50, 0, 0, {51, 0, 1, 99}, 1, 1},
        {"at the frequency", 50, 0, 0, {50, 99}, 0, 0},
        // Quantity 2 with none running: three tries, each a column below 6 and a row below 8.
        {"quantity + 1 tries", 0, 2, 0, {1, 0, 1, 5, 2, 3, 1, 99}, 3, 3},
        {"quantity reached", 0, 1, 1, {1, 1, 1, 99}, 2, 1},
        {"quantity passed", 0, 0, 1, {1, 99}, 1, 0},
        // An empty cell is a try without a flash; the last column and row are never drawn (6 % 6 = 0).
        {"empty and wrapped cells", 0, 1, 0, {1, 3, 5, 6, 9, 99}, 1, 1},
        // A hidden ceiling cell flashes unseen but is heard.
        {"the ceiling", 0, 0, 0, {1, 2, 0, 99}, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, InitField(8, 7));
        SetGrid(m_Field, {"R R R R R R R", " R R R R R R R"});
        m_Field.m_nFlashFrequency = c.frequency;
        m_Field.m_nFlashQuantity = c.quantity;
        m_Field.m_nStarsFrequency = 100;
        for (int32_t i = 0; i < c.running; ++i)
            m_Field.Cell(i, 1).StartFlash();
        m_Field.Draw(&m_Target); // counts what is running
        ASSERT_EQ(c.running, m_Field.m_nFlashingCount);
        m_Sounds.Clear();
        CScriptedRandom random;
        random.Add(c.random);
        EXPECT_EQ(0, m_Field.UpdateEffects());
        EXPECT_TRUE(random.AllDrawn());
        int32_t flashing = 0;
        for (int32_t r = 1; r < m_Field.m_nRows; ++r)
            for (int32_t col = 0; col < 7; ++col)
                flashing += m_Field.Cell(col, r).IsFlashing() ? 1 : 0;
        EXPECT_EQ(c.flashing, flashing);
        EXPECT_EQ(std::vector<DWORD>(c.sounds, SND_FLASH), m_Sounds.Ids());
    }
}

TEST_F(DropAndRowsTest, StarsFollowTheirOwnTuning)
{
    SetGrid(m_Field, {"R R R R R R R"});
    m_Field.m_nStarsFrequency = 10;
    m_Field.m_nStarsQuantity = 0;
    CScriptedRandom random({0, 11, 4, 1});
    m_Field.UpdateEffects();
    EXPECT_TRUE(random.AllDrawn());
    EXPECT_TRUE(m_Field.Cell(4, 1).IsShowingStars());
    EXPECT_FALSE(m_Field.Cell(4, 1).IsFlashing());
    EXPECT_EQ((std::vector<DWORD>{SND_STARS}), m_Sounds.Ids());
    m_Field.Draw(&m_Target);
    EXPECT_EQ(1, m_Field.m_nStarsCount);
    EXPECT_EQ(0, m_Field.m_nFlashingCount);
}
