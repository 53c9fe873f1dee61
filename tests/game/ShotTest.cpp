// Shots: where a bubble comes to rest, what bursts and drops there, and how a shot flies.
#include "tests/game/FieldFixture.h"
#include "tests/game/ScriptedRandom.h"

#include <cmath>

namespace
{
class ShotTest : public FieldFixture
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, InitField(8, 7)); }

    // The bubble of the kind comes to rest at the cell, and what it sets off happens: the burst and the
    // drop, as a stuck shot does. Returns the two counts.
    std::pair<int32_t, int32_t> Resolve(int32_t col, int32_t row, int32_t kind)
    {
        CBubble& cell = m_Field.Cell(col, row);
        cell = m_Field.m_Store[kind];
        cell.m_nPhizBubIdx = kind;
        cell.m_curBubState = BUBSTATE_FIELD;
        cell.SetRect(m_Field.GetCellRect(row, col));
        ++m_Field.m_nTotalBubbleCount;
        int32_t burst = m_Field.RemoveGroup(col, row);
        int32_t dropped = m_Field.DropFloating();
        return {burst, dropped};
    }

    // Steps the shot until it comes to rest (at most the ticks given); the tick it rested on, or 0.
    int32_t Fly(CBubble& shot, int32_t ticks)
    {
        for (int32_t t = 1; t <= ticks; ++t)
            if (m_Field.StepShot(&shot) == 1)
                return t;
        return 0;
    }
};

const GridRows kFullR = {"R R R R R R R"};
} // namespace

// ---- Resolving at a cell: groups, diagonals, detached clusters, bombs, bonuses ----

TEST_F(ShotTest, ResolveTable)
{
    struct SCase
    {
        const char* name;
        GridRows in;
        int32_t col, row, kind;
        int32_t burst, dropped;
        GridRows out;
        std::string dying, falling;
        std::vector<DWORD> sounds;
        std::vector<int32_t> traceShots;
    } cases[] = {
        {"two and the shot burst",
         {"R R . . . . G"},
         2,
         1,
         R,
         3,
         0,
         {". . . . . . G"},
         "RRR",
         "",
         {SND_GROUP_POPPED},
         {}},
        {"one and the shot stay", {"R . . . . . ."}, 1, 1, R, 0, 0, {"R R . . . . ."}, "", "", {}, {}},
        // Row 2 is shifted: (2,2) touches (2,1) and (3,1) above, never (1,1).
        {"diagonal under a shifted row",
         {"R G R G G R R"},
         2,
         2,
         G,
         3,
         0,
         {"R G R . . R R"},
         "GGG",
         "",
         {SND_GROUP_POPPED},
         {}},
        // Row 3 is not shifted: (2,3) touches (2,2) and (1,2) above, never (3,2).
        {"diagonal under an unshifted row",
         {"R R R R R R R", " Y Y . Y . . ."},
         2,
         3,
         Y,
         3,
         0,
         {"R R R R R R R", " . . . Y . . ."},
         "YYY",
         "",
         {SND_GROUP_POPPED},
         {}},
        {"a detached cluster drops, bottom row first",
         {"R R . . . . Y", " G G . . . . .", ". Y . . . . ."},
         2,
         1,
         R,
         3,
         3,
         {". . . . . . Y"},
         "RRR",
         "YGG",
         {SND_GROUP_POPPED},
         {}},
        {"hanging only through a burst bubble",
         {"G R R . . . .", " . Y . . . . ."},
         3,
         1,
         R,
         3,
         1,
         {"G . . . . . ."},
         "RRR",
         "Y",
         {SND_GROUP_POPPED},
         {}},
        // The bomb's 14 cells: shifted row 2 reaches (+2, +-1) but not (-2, +-1).
        {"bomb in a shifted row",
         {"R G Y R G Y R", " G Y R . Y R G", "Y R G Y R G Y", " R G Y R G Y R"},
         3,
         2,
         BOMB,
         13,
         0,
         {"R G . . . . R", " G . . . . . G", "Y R . . . . Y", " R G Y . G Y R"},
         ".RGYRGYRYRYRGY",
         "",
         {SND_BOMB},
         {}},
        // Unshifted row 3 reaches (-2, +-1) but not (+2, +-1).
        {"bomb in an unshifted row",
         {"R G Y R G Y R", " G Y R G Y R G", "Y R G . R G Y", " R G Y R G Y R", "G Y R G Y R G"},
         3,
         3,
         BOMB,
         14,
         0,
         {"R G Y . G Y R", " G . . . . R G", "Y . . . . . Y", " R . . . . Y R", "G Y R . Y R G"},
         ".GGYRGRGRGYRGYR",
         "",
         {SND_BOMB},
         {}},
        {"bomb at the edge under the ceiling",
         {". G Y R G Y R", " G Y R G Y R G", "Y R G Y R G Y"},
         0,
         1,
         BOMB,
         5,
         0,
         {". . . R G Y R", " . . R G Y R G", ". R G Y R G Y"},
         ".YGYGY",
         "",
         {SND_BOMB},
         {}},
        {"bomb alone", {}, 3, 1, BOMB, 0, 0, {}, ".", "", {SND_BOMB}, {}},
        {"a bomb in the blast does not go off",
         {"R R R R R R R", " . . . . . X G"},
         3,
         2,
         BOMB,
         5,
         0,
         {"R R . . . . R", " . . . . . . G"},
         ".XRRRR",
         "",
         {SND_BOMB},
         {}},
        {"a bonus completing a group",
         {"Y Y . . . . R"},
         2,
         1,
         BONUS_Y,
         3,
         0,
         {". . . . . . R"},
         "YYY",
         "",
         {SND_GROUP_POPPED},
         {3}},
        {"a bonus that completes nothing",
         {"Y . . . . . R"},
         1,
         1,
         BONUS_Y,
         0,
         0,
         {"Y Y . . . . R"},
         "",
         "",
         {},
         {}},
        {"a bomb over what then drops",
         {". . R . . . .", " . . R . . . .", ". . . G . . ."},
         1,
         1,
         BOMB,
         2,
         1,
         {},
         ".RR",
         "G",
         {SND_BOMB},
         {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, InitField(8, 7));
        m_Gun.m_TraceShots.clear();
        SetGrid(m_Field, c.in);
        int32_t before = m_Field.m_nTotalBubbleCount;
        m_Sounds.Clear();
        auto [burst, dropped] = Resolve(c.col, c.row, c.kind);
        EXPECT_EQ(c.burst, burst);
        EXPECT_EQ(c.dropped, dropped);
        EXPECT_EQ(c.out, DumpGrid(m_Field));
        EXPECT_EQ(c.dying, Kinds(m_Field.m_DyingBubbles));
        EXPECT_EQ(c.falling, Kinds(m_Field.m_FallingBubbles));
        EXPECT_EQ(c.sounds, m_Sounds.Ids());
        EXPECT_EQ(c.traceShots, m_Gun.m_TraceShots);
        EXPECT_EQ(before + 1 - (int32_t)c.dying.size() - c.dropped, m_Field.m_nTotalBubbleCount);
        EXPECT_EQ(0, m_Field.m_Cells.GetSize());
        EXPECT_TRUE(FieldInvariant(m_Field));
        for (const CBubble& b : m_Field.m_DyingBubbles)
            EXPECT_EQ(BUBSTATE_DYING, b.GetState());
        for (const CBubble& b : m_Field.m_FallingBubbles)
            EXPECT_EQ(BUBSTATE_FALLING, b.GetState());
    }
}

TEST_F(ShotTest, BonusThatStaysBecomesItsColourAndKeepsItsType)
{
    SetGrid(m_Field, {"Y . . . . . ."});
    Resolve(1, 1, BONUS_Y);
    const CBubble& cell = m_Field.Cell(1, 1);
    EXPECT_EQ(Y, cell.GetIndex());
    EXPECT_EQ(BUBTYPE_BONUS, cell.GetType());
    EXPECT_EQ(BUBSTATE_FIELD, cell.GetState());
    EXPECT_EQ(m_Field.m_Store[Y].m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames,
              cell.m_Pairs[CBubble::PAIR_ON_FIELD].image.m_pFrames);
    // It counts as yellow from then on: a yellow shot beside it bursts all three, without trace shots.
    Resolve(2, 1, Y);
    EXPECT_EQ(GridRows{}, DumpGrid(m_Field));
    EXPECT_TRUE(m_Gun.m_TraceShots.empty());
}

TEST_F(ShotTest, RemoveGroupOutsideTheStoreOrTheGridDoesNothing)
{
    SetGrid(m_Field, {"R R . . . . ."});
    m_Field.Cell(2, 1).m_nPhizBubIdx = 42;
    EXPECT_EQ(0, m_Field.RemoveGroup(2, 1));
    EXPECT_EQ(0, m_Field.RemoveGroup(9, 1));
    EXPECT_EQ(0, m_Field.RemoveGroup(1, 3)); // an empty cell
    EXPECT_EQ((GridRows{"R R ? . . . ."}), DumpGrid(m_Field));
    EXPECT_TRUE(m_Sounds.Ids().empty());
}

// ---- Snapping ----

TEST_F(ShotTest, AnchorCaseSnapsOnTick31AndBurstsTheRow)
{
    SetGrid(m_Field, kFullR);
    ASSERT_EQ(56, m_Field.m_nLowestBubY);
    CBubble shot = Shot(R, 97, 200, 0, -5);
    EXPECT_EQ(31, Fly(shot, 40));
    // At top 45 it touches (3,1): (3,2) lies 274 away, (4,2) 2074, row 2 being shifted.
    EXPECT_EQ(45, shot.m_oRect.top);
    EXPECT_EQ((std::vector<DWORD>{SND_BUBBLE_STUCK, SND_GROUP_POPPED}), m_Sounds.Ids());
    EXPECT_EQ(8, m_Field.m_DyingBubbles.GetSize());
    EXPECT_EQ(0, m_Field.m_nTotalBubbleCount);
    EXPECT_EQ((std::vector<int32_t>{80, 0}), m_Gun.m_AddedScores);
    EXPECT_EQ(2, m_Gun.m_nInvalidations); // on rest, and again for the new score
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(ShotTest, AnchorCaseBeforeItTouches)
{
    SetGrid(m_Field, kFullR);
    struct SCase
    {
        double y;
        int32_t col, row;
    } cases[] = {
        {56, -1, -1}, // at the lowest line: never stopped
        {50, -1, -1}, // 24 below (3,1): 576 > 506.25
        {45, 3, 2},
    };
    for (const SCase& c : cases)
    {
        CBubble b = Shot(R, 97, c.y, 0, -5);
        POINT p = m_Field.FindSnapCell(&b);
        EXPECT_EQ(c.col, p.x) << c.y;
        EXPECT_EQ(c.row, p.y) << c.y;
    }
    EXPECT_EQ(2, m_Field.m_nLowestRow); // the snap search raises the lowest row itself
}

TEST_F(ShotTest, SnapTable)
{
    struct SCase
    {
        const char* name;
        GridRows grid;
        int32_t kind;
        double x, y;
        int32_t col, row;
        int32_t rows; // grid rows afterwards
    } cases[] = {
        // Row 2 is shifted: at x 82 the cells (2,3) and (3,3) below lie 549 away each.
        {"a tie goes to the later cell", {"R R R R R R R", " . . R . . . ."}, R, 82, 60, 3, 3, 9},
        {"one pixel left of the tie", {"R R R R R R R", " . . R . . . ."}, R, 81, 60, 2, 3, 9},
        {"one pixel right of it", {"R R R R R R R", " . . R . . . ."}, R, 83, 60, 3, 3, 9},
        {"the top at the lowest line", {"R R R R R R R", " . . R . . . ."}, R, 82, 82, -1, -1, 9},
        {"one pixel above it", {"R R R R R R R", " . . R . . . ."}, R, 82, 81, -1, -1, 9},
        {"touching nothing", {"R . . . . . ."}, R, 150, 30, -1, -1, 9},
        // The ceiling stops a bubble like a row of bubbles.
        {"the ceiling", {}, G, 100, 10, 3, 1, 9},
        // Every candidate taken: the free cell beside the bubble's own cell, not a hidden ceiling cell.
        {"hemmed in", {"R R R R R R R", " R . R R R R R", "R R R R R R R"}, G, 85, 55, 1, 2, 9},
        {"hemmed in, nothing free",
         {"R R R R R R R", " R R R R R R R", "R R R R R R R"},
         G,
         85,
         55,
         -1,
         -1,
         9},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, InitField(8, 7));
        SetGrid(m_Field, c.grid);
        CBubble b = Shot(c.kind, c.x, c.y, 0, -5);
        POINT p = m_Field.FindSnapCell(&b);
        EXPECT_EQ(c.col, p.x);
        EXPECT_EQ(c.row, p.y);
        EXPECT_EQ(c.rows, m_Field.m_nRows);
        EXPECT_EQ(c.kind, b.GetIndex());
        EXPECT_EQ(0, m_Field.m_Cells.GetSize());
    }
}

TEST_F(ShotTest, HemmedInShotWithNowhereToGoFliesOn)
{
    SetGrid(m_Field, {"R R R R R R R", " R R R R R R R", "R R R R R R R"});
    int32_t total = m_Field.m_nTotalBubbleCount;
    CBubble shot = Shot(G, 85, 60, 0, -5);
    EXPECT_EQ(0, m_Field.StepShot(&shot));
    EXPECT_EQ(total, m_Field.m_nTotalBubbleCount);
    EXPECT_TRUE(m_Sounds.Ids().empty());
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(ShotTest, HiddenCeilingCellIsNeverAPlaceToRest)
{
    // A free cell in the ceiling row (as a loaded layout may have): the bubble rests below instead.
    m_Field.Cell(4, 0).Clear();
    CBubble b = Shot(G, 100, 5, 0, -5);
    POINT p = m_Field.FindSnapCell(&b);
    EXPECT_EQ(1, p.y);
    EXPECT_EQ(3, p.x);
}

TEST_F(ShotTest, LastRowGrowsTheGridWhenItsCellsAreTaken)
{
    ASSERT_EQ(S_OK, InitField(2, 7));
    SetGrid(m_Field, {"R R R R R R R", " G . . . . . ."});
    ASSERT_EQ(3, m_Field.m_nRows);
    // Corner in the last row next to (0,2), but 18 and 18 away: no touch, one more row all the same.
    CBubble far = Shot(R, 40, 70, 0, -5);
    EXPECT_EQ(-1, m_Field.FindSnapCell(&far).x);
    EXPECT_EQ(4, m_Field.m_nRows);
    EXPECT_EQ(0, m_Field.m_RowShift[3]);
    for (int32_t c = 0; c < 7; ++c)
    {
        EXPECT_EQ(0, m_Field.Cell(c, 3).GetIndex());
        EXPECT_EQ(ExpectedCell(3, c).left, m_Field.Cell(c, 3).m_oRect.left);
        EXPECT_EQ(78, m_Field.Cell(c, 3).m_oRect.top);
    }
    // Touching it, the shot rests in the new row, which becomes the lowest.
    CBubble near = Shot(R, 30, 60, 0, -5);
    POINT p = m_Field.FindSnapCell(&near);
    EXPECT_EQ(1, p.x);
    EXPECT_EQ(3, p.y);
    EXPECT_EQ(3, m_Field.m_nLowestRow);
}

TEST_F(ShotTest, ChameleonTakesTheKindItTouches)
{
    SetGrid(m_Field, {"R G R R R R R"});
    CBubble b = Shot(CHAMELEON, 40, 45, 0.25, -5);
    RECT before = b.m_oRect;
    // It touches (1,1) and rests below it.
    POINT p = m_Field.FindSnapCell(&b);
    EXPECT_EQ(1, p.x);
    EXPECT_EQ(2, p.y);
    EXPECT_EQ(G, b.GetIndex());
    EXPECT_EQ(BUBTYPE_PLAIN, b.GetType());
    EXPECT_EQ(before.left, b.m_oRect.left);
    EXPECT_EQ(before.top, b.m_oRect.top);
    EXPECT_DOUBLE_EQ(40, b.GetX());
    EXPECT_DOUBLE_EQ(0.25, b.GetDX());
    EXPECT_DOUBLE_EQ(-5, b.GetDY());
}

TEST_F(ShotTest, ChameleonAtTheCeilingTakesAColourButTheLast)
{
    // B is 4: rand() % 2 + 1 gives red or green, never yellow.
    for (int32_t r : {0, 1, 6, 7})
    {
        ASSERT_EQ(S_OK, InitField(8, 7));
        CScriptedRandom random({r});
        CBubble shot = Shot(CHAMELEON, 100, 40, 0, -5);
        ASSERT_EQ(5, Fly(shot, 10)); // at top 15 it touches (3,0)
        EXPECT_EQ(r % 2 + 1, m_Field.Cell(3, 1).GetIndex()) << r;
        EXPECT_TRUE(random.AllDrawn());
        EXPECT_TRUE(FieldInvariant(m_Field));
    }
}

// ---- Flight ----

TEST_F(ShotTest, FastShotsTakeShortSteps)
{
    struct SCase
    {
        double dy;
        int32_t tick; // the tick it rests on
        double y;     // where it stands then
    } cases[] = {
        // 20 a tick from 70: tick 1 tests 64.375, 58.75 and 53.125 (t 11.25, h 5.625, n 3), then the
        // shot itself at 50; tick 2 sub-steps from 50 and rests at its first step.
        {-20, 2, 44.375},
        // trunc 11 is not above 11.25: whole steps only, 58.1 then 46.2.
        {-11.9, 2, 46.2},
        // trunc 12 is: the trial step to 58 lies below the lowest line (56), so the first tick is
        // whole; the second takes n = 2 steps from 58 and rests at the second.
        {-12, 2, 46.75},
    };
    for (const SCase& c : cases)
    {
        ASSERT_EQ(S_OK, InitField(8, 7));
        SetGrid(m_Field, kFullR);
        CBubble shot = Shot(G, 97, 70, 0, c.dy);
        EXPECT_EQ(c.tick, Fly(shot, 5)) << c.dy;
        EXPECT_NEAR(c.y, shot.GetY(), 1e-9) << c.dy;
        EXPECT_EQ(G, m_Field.Cell(3, 2).GetIndex()) << c.dy;
    }
    // A shot that sub-steps and finds nothing moves its whole step from where it stood.
    ASSERT_EQ(S_OK, InitField(8, 7));
    SetGrid(m_Field, kFullR);
    CBubble shot = Shot(R, 97, 70, 0, -20);
    EXPECT_EQ(0, m_Field.StepShot(&shot));
    EXPECT_DOUBLE_EQ(50, shot.GetY());
    EXPECT_DOUBLE_EQ(-20, shot.GetDY());
}

TEST_F(ShotTest, ShotBouncesOffTheSidesWithStrictEdges)
{
    // The grid spans x 7 to 232; an empty field far below the lowest line.
    CBubble left = Shot(R, 17, 200, -10, 0);
    EXPECT_EQ(0, m_Field.StepShot(&left));
    EXPECT_DOUBLE_EQ(7, left.GetX());
    EXPECT_DOUBLE_EQ(-10, left.GetDX());
    EXPECT_EQ(0, m_Field.StepShot(&left));
    EXPECT_DOUBLE_EQ(7, left.GetX());
    EXPECT_DOUBLE_EQ(10, left.GetDX());
    CBubble right = Shot(R, 192, 200, 10, 0);
    m_Field.StepShot(&right);
    EXPECT_DOUBLE_EQ(202, right.GetX());
    EXPECT_DOUBLE_EQ(10, right.GetDX());
    m_Field.StepShot(&right);
    EXPECT_DOUBLE_EQ(202, right.GetX());
    EXPECT_DOUBLE_EQ(-10, right.GetDX());
    // A fast shot sub-steps off the wall too and still rests once.
    SetGrid(m_Field, kFullR);
    CBubble fast = Shot(G, 20, 120, -14, -14);
    EXPECT_GT(Fly(fast, 20), 0);
    EXPECT_EQ(8, m_Field.m_nTotalBubbleCount);
    EXPECT_TRUE(FieldInvariant(m_Field));
}

TEST_F(ShotTest, EveryShotRestsOnceAndKeepsTheCount)
{
    // A volley from the bottom at many angles into a growing field.
    SetGrid(m_Field, {"R G Y R G Y R", " G Y R G Y R G"});
    const double angles[][2] = {{0, -6},  {3, -5}, {-3, -5}, {5, -3}, {-5, -3}, {1, -6},
                                {-2, -6}, {6, -2}, {-6, -2}, {2, -5}, {-4, -4}, {4, -4}};
    int32_t kinds[] = {R, G, Y, BONUS_R, BOMB, CHAMELEON};
    CScriptedRandom random;
    for (int i = 0; i < 40; ++i)
        random.Add({i});
    for (int32_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        m_Sounds.Clear();
        int32_t total = m_Field.m_nTotalBubbleCount;
        CBubble shot = Shot(kinds[i % 6], 105, 240, angles[i][0], angles[i][1]);
        int32_t ones = 0, ticks = 0;
        while (ones == 0 && ticks < 200)
        {
            ones += m_Field.StepShot(&shot);
            ++ticks;
        }
        ASSERT_EQ(1, ones);
        std::vector<DWORD> sounds = m_Sounds.Ids();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(SND_BUBBLE_STUCK, sounds[0]);
        int32_t dropped = (int32_t)m_Field.m_FallingBubbles.GetSize();
        EXPECT_EQ(total + 1 - m_Field.m_DyingBubbles.GetSize() - dropped, m_Field.m_nTotalBubbleCount);
        EXPECT_TRUE(FieldInvariant(m_Field));
        m_Field.m_DyingBubbles.SetSize(0);
        m_Field.m_FallingBubbles.SetSize(0);
    }
}

TEST_F(ShotTest, PointsFollowTheGameMode)
{
    struct SCase
    {
        BOOL puzzle;
        std::vector<int32_t> scores;
    } cases[] = {{FALSE, {30, 20}}, {TRUE, {45, 30}}};
    for (const SCase& c : cases)
    {
        ASSERT_EQ(S_OK, InitField(8, 7));
        m_Field.m_bIsPuzzle = c.puzzle;
        m_Gun.m_AddedScores.clear();
        // Two reds beside the shot burst; the green hanging from them falls.
        SetGrid(m_Field, {"Y . . R R . .", " . . . . G . ."});
        CBubble shot = Shot(R, 67, 120, 0, -6);
        ASSERT_GT(Fly(shot, 40), 0);
        EXPECT_EQ(c.scores, m_Gun.m_AddedScores) << c.puzzle;
    }
    // Nothing bursts: both additions are made with 0, and the trace is invalidated once.
    ASSERT_EQ(S_OK, InitField(8, 7));
    m_Gun.m_AddedScores.clear();
    m_Gun.m_nInvalidations = 0;
    SetGrid(m_Field, kFullR);
    CBubble shot = Shot(G, 97, 100, 0, -6);
    ASSERT_GT(Fly(shot, 40), 0);
    EXPECT_EQ((std::vector<int32_t>{0, 0}), m_Gun.m_AddedScores);
    EXPECT_EQ(1, m_Gun.m_nInvalidations);
}

TEST_F(ShotTest, FieldWorksWithoutACrossbow)
{
    m_Field.SetGun(nullptr);
    SetGrid(m_Field, {"R R . . . . ."});
    CBubble shot = Shot(R, 67, 120, 0, -6);
    ASSERT_GT(Fly(shot, 40), 0);
    EXPECT_EQ(0, m_Field.m_nTotalBubbleCount);
    // The splash lands on an empty water strip: the particles finish at once.
    CScriptedRandom random;
    for (int i = 0; i < 100; ++i)
        random.Add({0});
    for (int i = 0; i < 6; ++i)
        m_Field.Draw(&m_Target);
    EXPECT_GT(m_Field.m_Particles.GetSize(), 0);
    m_Field.UpdateEffects();
    EXPECT_EQ(0, m_Field.m_Particles.GetSize());
}

TEST_F(ShotTest, CellsFurtherThanAHundredPixelsAreNeverChosen)
{
    // (3,2) would be nearest, but its stored corner lies far away: (4,2) is taken; with both far away
    // the free neighbours of the bubble's own cell (3,1) are searched, and (2,2) below it is taken.
    SetGrid(m_Field, kFullR);
    m_Field.Cell(3, 2).SetRect(RECT{300, 300, 330, 330});
    CBubble b = Shot(G, 97, 45, 0, -5);
    POINT p = m_Field.FindSnapCell(&b);
    EXPECT_EQ(4, p.x);
    EXPECT_EQ(2, p.y);
    m_Field.Cell(4, 2).SetRect(RECT{-300, 300, -270, 330});
    p = m_Field.FindSnapCell(&b);
    EXPECT_EQ(2, p.x);
    EXPECT_EQ(2, p.y);
}
