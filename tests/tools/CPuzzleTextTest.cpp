/*
 * Checks the compiler that turns a short puzzle text into the settings text of its levels. A
 * shared two-line head declares the bubble kinds and the set name, and the levels under test are
 * appended to it. One test compares a full expansion, one parses two levels and looks at their
 * names and defaults, and one runs a table of bad texts through the static Expand and compares the
 * exact messages.
 */
#include "tools/lib/CPuzzleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string kHead = "kinds R G Y a:3 X:2 C:1\nset sample\n";
} // namespace

TEST(PuzzleText, LevelExpandsIntoEverySectionTheGameReads)
{
    std::string settings, error;
    // The two ammo lines add up to G R a, or indices 2, 1 and 4. The belt takes one of these
    // three, which leaves m_nRandBubblesCount=2.
    ASSERT_TRUE(CPuzzleText::Expand(kHead + "; a comment\nlevel\ndown 7\nbelt 1\ntrace 2\nammo G R\nammo a\n"
                                            "| R . X\n|  a C .\n",
                                    &settings, &error))
        << error;
    // The text has two rows but m_nRows is 3, because a row 0 of cells marked m_bBubHitUpWall goes
    // above them. That row is not part of m_nTotalBubbleCount, which counts R, X, a and C. An
    // empty cell gets index 0 and state 5, and the offset alternates 1, 0, 1 from the top.
    EXPECT_EQ(settings,
              "[sample_0]\n"
              "[sample_0_bubble_field]\nm_nCols=3\nm_nRows=3\nm_nTotalBubbleCount=4\n"
              "m_nShootsToFieldDown=7\n"
              "[sample_0 0]\noffset=1\n"
              "[sample_0 0 0]\nm_nPhizBubIdx=1\nm_bBubHitUpWall=1\nm_curBubState=5\n"
              "[sample_0 0 1]\nm_nPhizBubIdx=1\nm_bBubHitUpWall=1\nm_curBubState=5\n"
              "[sample_0 0 2]\nm_nPhizBubIdx=1\nm_bBubHitUpWall=1\nm_curBubState=5\n"
              "[sample_0 1]\noffset=0\n"
              "[sample_0 1 0]\nm_nPhizBubIdx=1\n"
              "[sample_0 1 1]\nm_nPhizBubIdx=0\nm_curBubState=5\n"
              "[sample_0 1 2]\nm_nPhizBubIdx=5\nm_nBubType=2\n"
              "[sample_0 2]\noffset=1\n"
              "[sample_0 2 0]\nm_nPhizBubIdx=4\nm_nBubType=3\n"
              "[sample_0 2 1]\nm_nPhizBubIdx=6\nm_nBubType=1\n"
              "[sample_0 2 2]\nm_nPhizBubIdx=0\nm_curBubState=5\n"
              "[sample_0_bubble_gun]\nm_nRandBubblesCount=2\nm_nShowRandBubble=1\nm_nCurRandBubble=0\n"
              "m_bShowTrace=1\nm_nShootsToOff=2\n"
              "[sample_0_bubble_gun_ammo]\nammo_idx0=2\nammo_idx1=1\nammo_idx2=4\n");
}

TEST(PuzzleText, LevelsAreNumberedInOrderWithTheirDefaults)
{
    CPuzzleText puzzles;
    std::string error;
    // Four ammunition bubbles are the fewest that the default belt of 3 allows, since the belt
    // must stay smaller than the ammunition.
    ASSERT_TRUE(puzzles.Parse(
        kHead + "level\nammo R R R R\n| R R R\nlevel\nammo G G G G G\n| G . G\n| . G .\n", &error))
        << error;
    ASSERT_EQ(puzzles.Levels().size(), 2u);
    EXPECT_EQ(puzzles.LevelName(1), "sample_1");
    EXPECT_EQ(puzzles.Levels()[1].rows.size(), 2u);
    EXPECT_EQ(puzzles.Levels()[1].nShootsToFieldDown, 10);
    EXPECT_EQ(puzzles.Levels()[1].nBelt, 3);
    EXPECT_EQ(puzzles.Levels()[1].nTraceShots, 0);
    const std::string settings = puzzles.Expand();
    EXPECT_NE(settings.find("[sample_1]\n[sample_1_bubble_field]\n"), std::string::npos);
    EXPECT_NE(settings.find("m_bShowTrace=0\nm_nShootsToOff=0\n"), std::string::npos);
}

TEST(PuzzleText, BadTextsNameTheLineAndTheReason)
{
    struct SCase
    {
        std::string text;
        std::string error;
    };
    const SCase cases[] = {
        {kHead + "level\nammo R R R R\n| R Q R\n", "line 5: unknown cell \"Q\""},
        {kHead + "level\nammo R R R R\n| RR R R\n", "line 5: unknown cell \"RR\""},
        {kHead + "level\nammo R . R R\n| R R R\n", "line 4: unknown ammunition \".\""},
        {kHead + "level\nammo R R R\n| R R R\n",
         "line 3: the belt must hold at least one bubble and fewer than "
         "the ammunition"},
        {kHead + "level\nbelt 0\nammo R R\n| R R R\n",
         "line 3: the belt must hold at least one bubble and fewer "
         "than the ammunition"},
        {kHead + "level\n| R R R\n", "line 3: the level has no ammunition"},
        {kHead + "level\nammo R R R R\n", "line 3: the level has no rows"},
        {kHead + "level\nammo R R R R\n| R R R\n| R R\n",
         "line 3: every row needs the same number of cells, at "
         "least three"},
        {kHead + "level\nammo R R R R\n| R R\n",
         "line 3: every row needs the same number of cells, at least three"},
        {kHead + "level\nammo R R R R\n| . . .\nlevel\n", "line 3: the level has no bubbles"},
        {kHead + "level\ndown x\n", "line 4: down takes one number inside a level"},
        {kHead + "level\ndown -1\nammo R R R R\n| R R R\n", "line 3: down and trace cannot be negative"},
        {kHead + "| R R R\n", "line 3: a row outside a level"},
        {kHead + "ammo R\n", "line 3: ammo outside a level"},
        {kHead + "colour R\n", "line 3: unknown keyword \"colour\""},
        {"set sample\nlevel\n", "line 2: a level needs the set and the kinds first"},
        {"kinds R R\n", "line 1: bad kind \"R\""},
        {"kinds R:4\n", "line 1: bad kind \"R:4\""},
        {"kinds . G\n", "line 1: bad kind \".\""},
        {"set a b\n", "line 1: set takes one name"},
        {kHead, "line 2: no level"},
    };
    for (const SCase& c : cases)
    {
        std::string settings, error;
        EXPECT_FALSE(CPuzzleText::Expand(c.text, &settings, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
