/*
 * Takes bubble fields through a settings store and back: Save writes one, Load rebuilds it, and
 * LoadLevel builds one from level sections. Saves that are to be damaged go through text: SaveTo
 * writes the store, Text dumps it, Replace edits the dump and Compile turns it into a new store.
 * Levels are written as rows of letters, expanded by LevelText and added to the layout's own
 * settings, where LoadLevel looks them up by name. Each test calls InitField first, and every save
 * is loaded into a separate CBubbleField, so no value can be left over from the field that wrote
 * it.
 */
#include "core/settings/CIniStore.h"
#include "tests/game/FieldFixture.h"
#include "tests/game/FieldGrid.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/CPuzzleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class FieldSaveTest : public FieldFixture
{
protected:
    // Wide enough for ten columns: 10 x 30 plus the row shift of 15 is 315 pixels, while the usual
    // 240 hold only seven (225).
    static constexpr RECT WIDE = {0, 0, 480, 640};

    // The field's sections in a new file of the store; the file index.
    int32_t SaveTo(CIniStore& store, const CBubbleField& field)
    {
        int32_t file = store.NewFile(TRUE);
        // EXPECT, because the ASSERT macros of gtest return without a value and do not compile in
        // a function that gives one back.
        EXPECT_EQ(field.Save(&store, file), S_OK);
        return file;
    }
    // The store's text form.
    static std::string Text(const CIniStore& store, int32_t file)
    {
        std::string text, error;
        EXPECT_TRUE(CIniText::Dump(store, file, &text, &error)) << error;
        return text;
    }
    // A store compiled from text.
    static void Compile(CIniStore& store, const std::string& text)
    {
        int32_t file = -1;
        std::string error;
        // A failing ASSERT here leaves only Compile; the calling test goes on with whatever the
        // store holds.
        ASSERT_TRUE(CIniText::Compile(text, &store, &file, &error)) << error;
    }
    // The text of a layout level "lvl_0" of the small store (letters of FieldGrid.h).
    static std::string LevelText(const std::string& body)
    {
        // The place of a letter in the "kinds" line is its index in the store: G is second and is
        // written as m_nPhizBubIdx=2, which a later test relies on when it edits the text.
        std::string settings, error;
        EXPECT_TRUE(CPuzzleText::Expand(
            "kinds R G Y a:3 b:3 c:3 X:2 C:1\nset lvl\nlevel\nammo R G Y R\n" + body, &settings, &error))
            << error;
        return settings;
    }
};

// Changes the first match only. A pattern that is not found fails the test, as the unchanged text
// would otherwise pass for a damaged one.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST_F(FieldSaveTest, SavedFieldWritesItsSectionsInOrder)
{
    ASSERT_EQ(InitField(), S_OK);
    ASSERT_EQ(m_Field.Init(WIDE, 8, 10, nullptr), S_OK);
    SetGrid(m_Field, {"R G Y R G Y R G Y R"});
    CIniStore store;
    int32_t file = SaveTo(store, m_Field);
    std::vector<std::string> names;
    for (const CIniSection* section : store.m_Sections)
        names.push_back(section->m_pName);
    // The field's own section, then 9 rows (8 asked for and the ceiling) of one row section and 10
    // cells each, then the dead bubbles: 1 + 9 x 11 + 1 = 101. Row r stands at 1 + 11r, so row 8
    // is at 89 and its last cell at 99. Cell sections are named row first, although Cell() takes
    // the column first.
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names[0], "bubble_field");
    EXPECT_EQ(names[1], "0");
    EXPECT_EQ(names[2], "0 0");
    EXPECT_EQ(names[11], "0 9");
    EXPECT_EQ(names[12], "1");
    EXPECT_EQ(names[99], "8 9");
    EXPECT_EQ(names[100], "bubble_field_dead_bubbles");
    // One search over several lines also pins the order of the keys and that row 0 follows them
    // directly. The lowest bubble edge is that of row 1: 26 + 30 = 56.
    const std::string text = Text(store, file);
    // The field's rectangle is centred: (480 - 315) / 2 = 82.
    EXPECT_NE(
        text.find("[bubble_field]\nm_nTotalBubbleCount=10\nm_nCols=10\nm_nRows=9\nm_nFirstRowWithBubbles=1\n"
                  "m_oFieldRect=82 0 397 640\nm_nLowestBubY=56\nm_nShootsToTraceOff=3\nm_bIsPuzzle=0\n"
                  "[0]\noffset=1\n[0 0]\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("[1]\noffset=0\n[1 0]\n"), std::string::npos);
    EXPECT_NE(text.find("[bubble_field_dead_bubbles]\n"), std::string::npos);
}

TEST_F(FieldSaveTest, SavedFieldLoadsBackWithItsCellsAndRows)
{
    ASSERT_EQ(InitField(), S_OK);
    SetGrid(m_Field, {"R G a X C R G", " Y Y . . . . G", "R . . . . . ."});
    // Two ceiling moves take the first bubble row from 1 to 3, so the cells changed below are the
    // a (2, 3), the first R (0, 3) and the second Y (1, 4).
    m_Field.LowerCeiling();
    m_Field.LowerCeiling();
    m_Field.Cell(2, 3).m_nBubType = BUBTYPE_BONUS; // a bonus placed by a shot keeps its type
    m_Field.Cell(0, 3).StartStars();
    m_Field.Cell(1, 4).m_curBubState = BUBSTATE_FIELD_UNMASKED;
    // A new field has the puzzle flag off and a trace count of 3. TRUE and 6 differ from both, so
    // they can only come out of the saved sections.
    m_Field.m_bIsPuzzle = TRUE;
    m_Field.SetShootsToTraceOff(6);
    ASSERT_EQ(m_Field.m_nFirstRowWithBubbles, 3);
    const RECT lowered = m_Field.m_Branches.rc;
    CIniStore store;
    SaveTo(store, m_Field);

    CBubbleField loaded;
    ASSERT_EQ(loaded.Load(&store, SCREEN, nullptr), S_OK);
    EXPECT_EQ(DumpGrid(loaded), DumpGrid(m_Field));
    EXPECT_EQ(loaded.m_nRows, m_Field.m_nRows);
    EXPECT_EQ(loaded.m_nFirstRowWithBubbles, 3);
    // 7 + 3 + 1 bubbles; the ceiling cells have a kind too but are not counted.
    EXPECT_EQ(loaded.m_nTotalBubbleCount, 11);
    EXPECT_EQ(loaded.m_nLowestRow, m_Field.m_nLowestRow);
    EXPECT_EQ(loaded.m_nLowestBubY, m_Field.m_nLowestBubY);
    EXPECT_TRUE(loaded.m_bIsPuzzle);
    EXPECT_EQ(loaded.GetShootsToTraceOff(), 6);
    EXPECT_TRUE(FieldInvariant(loaded));
    for (int32_t r = 0; r < loaded.m_nRows; ++r)
    {
        EXPECT_EQ(loaded.m_RowShift[r], m_Field.m_RowShift[r]) << r;
        for (int32_t c = 0; c < loaded.m_nCols; ++c)
        {
            const CBubble &a = loaded.Cell(c, r), &b = m_Field.Cell(c, r);
            EXPECT_EQ(a.m_nPhizBubIdx, b.m_nPhizBubIdx) << c << " " << r;
            EXPECT_EQ(a.m_nBubType, b.m_nBubType) << c << " " << r;
            EXPECT_EQ(a.m_curBubState, b.m_curBubState) << c << " " << r;
            EXPECT_EQ(a.m_bShowStars, b.m_bShowStars) << c << " " << r;
            EXPECT_EQ(a.m_bBubHitUpWall, b.m_bBubHitUpWall) << c << " " << r;
            EXPECT_EQ(a.m_oRect.left, b.m_oRect.left) << c << " " << r;
            EXPECT_EQ(a.m_oRect.top, b.m_oRect.top) << c << " " << r;
            EXPECT_NEAR(a.m_dX, b.m_dX, 1e-9);
        }
    }
    // The branches hang cellH - rowsYoffset pixels higher than the ceiling moves put them.
    EXPECT_EQ(loaded.m_Branches.rc.bottom, loaded.m_oFieldRect.top + 3 * 26);
    // The moves left the bottom at 30 + 2 x 26 = 82; the load works it out from the first bubble
    // row as 3 x 26 = 78.
    EXPECT_EQ(loaded.m_Branches.rc.bottom, lowered.bottom - (30 - 26));
    EXPECT_EQ(loaded.m_Branches.rc.bottom - loaded.m_Branches.rc.top, lowered.bottom - lowered.top);
}

TEST_F(FieldSaveTest, SavedGridTallerThanTheScreenStillLoads)
{
    ASSERT_EQ(InitField(), S_OK);
    SetGrid(m_Field, {"R G Y R G Y R"});
    for (int i = 0; i < 9; ++i)
        m_Field.LowerCeiling(); // empty rows pile up at the bottom
    // Init counts every row at its full 30 pixels and refuses 11 of them on a screen 320 high.
    // Play can grow the grid beyond that, so Load must not refuse a save for its height as Init
    // would.
    ASSERT_GT(30 * (m_Field.m_nRows - 1), SCREEN.bottom);
    CIniStore store;
    SaveTo(store, m_Field);
    CBubbleField loaded;
    ASSERT_EQ(loaded.Load(&store, SCREEN, nullptr), S_OK);
    EXPECT_EQ(loaded.m_nRows, m_Field.m_nRows);
    EXPECT_EQ(DumpGrid(loaded), DumpGrid(m_Field));
}

TEST_F(FieldSaveTest, DamagedSavedFieldsFailTheLoad)
{
    ASSERT_EQ(InitField(), S_OK);
    SetGrid(m_Field, {"R G Y R G Y R", " R G . . . . G"});
    CIniStore saved;
    const std::string text = Text(saved, SaveTo(saved, m_Field));
    struct SCase
    {
        const char* what;
        std::string text;
        // Null takes the layout's default store. The last two cases leave the text whole and name
        // a wrong store instead; Init answers an unknown store with ERR_FAILED, Load with
        // ERR_BAD_DATA.
        const char* store = nullptr;
    };
    // Each value lies just past a limit where there is one: the store has indexes 0 to 8, the grid
    // rows 0 to 8, three columns are the least, and eight need 8 x 30 + 15 = 255 of 240 pixels.
    // The first kind 2 in the text is the G of row 1, since the ceiling cells above it have kind
    // 1.
    const SCase cases[] = {
        {"no field section", Replace(text, "[bubble_field]", "[bubble_fields]")},
        {"a missing row", Replace(text, "[2]\n", "[2x]\n")},
        {"a missing cell", Replace(text, "[1 6]\n", "[1 6x]\n")},
        {"a kind beyond the store", Replace(text, "m_nPhizBubIdx=2\n", "m_nPhizBubIdx=9\n")},
        {"a negative kind", Replace(text, "m_nPhizBubIdx=2\n", "m_nPhizBubIdx=-1\n")},
        {"the first row 0", Replace(text, "m_nFirstRowWithBubbles=1", "m_nFirstRowWithBubbles=0")},
        {"the first row past the grid",
         Replace(text, "m_nFirstRowWithBubbles=1", "m_nFirstRowWithBubbles=9")},
        {"two columns", Replace(text, "m_nCols=7", "m_nCols=2")},
        {"a huge grid", Replace(text, "m_nRows=9", "m_nRows=2000000")},
        {"more columns than the screen holds", Replace(text, "m_nCols=7", "m_nCols=8")},
        {"a store the layout lacks", text, "NoSuchStore"},
        {"a store that is no store", text, "main_wnd"},
    };
    for (const SCase& c : cases)
    {
        CIniStore store;
        Compile(store, c.text);
        CBubbleField field;
        // The saved sections are at fault, not memory or the layout's pictures.
        EXPECT_EQ(field.Load(&store, SCREEN, c.store), ERR_BAD_DATA) << c.what;
        // What a failed load leaves behind does not count in a new field.
        ASSERT_EQ(field.Init(SCREEN, 5, 7, nullptr), S_OK);
        // One full row of seven columns. A count left over from the failed load would show up as
        // more than 7.
        field.AddRandomRow();
        EXPECT_EQ(field.m_nTotalBubbleCount, 7) << c.what;
    }
}

TEST_F(FieldSaveTest, CeilingRowsStayCeilingWhateverTheFileSays)
{
    ASSERT_EQ(InitField(), S_OK);
    SetGrid(m_Field, {"R G Y R G Y R"});
    CIniStore saved;
    std::string text = Text(saved, SaveTo(saved, m_Field));
    // Row 0's first cell emptied by hand.
    text = Replace(text, "[0 0]\n", "[0 0]\nm_nPhizBubIdx=0\n");
    CIniStore store;
    Compile(store, text);
    CBubbleField loaded;
    ASSERT_EQ(loaded.Load(&store, SCREEN, nullptr), S_OK);
    EXPECT_TRUE(FieldInvariant(loaded));
    // Kind 1 is what Init gives the cells of row 0; a loaded ceiling must have it as well, or new
    // bubbles would find an empty cell above them.
    EXPECT_EQ(loaded.Cell(0, 0).m_nPhizBubIdx, 1);
}

TEST_F(FieldSaveTest, LevelLoadsItsGridUnderOneCeilingRow)
{
    ASSERT_EQ(InitField(), S_OK);
    // LoadLevel is given a section name and no store, so the level has to be in the installed
    // settings before the call.
    m_Settings.Add(LevelText("| R G a X C . Y\n|  . Y . . . . .\n"));
    ASSERT_EQ(m_Field.LoadLevel("lvl_0", SCREEN, nullptr), S_OK);
    EXPECT_EQ(DumpGrid(m_Field), (GridRows{"R G a X C . Y", " . Y . . . . ."}));
    // The ceiling row and the two rows of the level; no spare rows are added below them.
    EXPECT_EQ(m_Field.m_nRows, 3);
    EXPECT_EQ(m_Field.m_nFirstRowWithBubbles, 1);
    EXPECT_EQ(m_Field.m_nTotalBubbleCount, 7);
    EXPECT_EQ(m_Field.m_nLowestRow, 2);
    EXPECT_EQ(m_Field.m_nLowestBubY, 2 * 26 + 30);
    EXPECT_EQ(m_Field.Cell(2, 1).m_nBubType, BUBTYPE_BONUS);
    EXPECT_EQ(m_Field.Cell(3, 1).m_nBubType, BUBTYPE_BOMB);
    EXPECT_EQ(m_Field.Cell(4, 1).m_nBubType, BUBTYPE_CHAMELEON);
    EXPECT_EQ(m_Field.Cell(1, 2).m_oRect.left, ExpectedCell(2, 1).left);
    EXPECT_EQ(m_Field.GetShootsToTraceOff(), 3);
    EXPECT_FALSE(m_Field.m_bIsPuzzle); // the game window sets it
    // One ceiling row of 26 pixels, the same rule as for a loaded save and 4 pixels higher than
    // after Init, which puts the bottom at 30.
    EXPECT_EQ(m_Field.m_Branches.rc.bottom, m_Field.m_oFieldRect.top + 26);
    EXPECT_TRUE(FieldInvariant(m_Field));
}

// The G in row 4 counts as a bubble (7 + 1 + 1 = 9), yet the lowest row stays 2, above the empty
// row 3. SetGrid differs here: with an empty row in between it takes the row below the gap.
TEST_F(FieldSaveTest, LevelWithAGapRowHasItsLowestRowAboveTheGap)
{
    ASSERT_EQ(InitField(), S_OK);
    m_Settings.Add(LevelText("| R G Y R G Y R\n|  R . . . . . .\n| . . . . . . .\n| G . . . . . .\n"));
    ASSERT_EQ(m_Field.LoadLevel("lvl_0", SCREEN, nullptr), S_OK);
    EXPECT_EQ(m_Field.m_nTotalBubbleCount, 9);
    EXPECT_EQ(m_Field.m_nLowestRow, 2);
    EXPECT_EQ(m_Field.m_nLowestBubY, 2 * 26 + 30);
}

TEST_F(FieldSaveTest, LevelCellWithOnlyAKindTakesTheLoadDefaults)
{
    ASSERT_EQ(InitField(), S_OK);
    std::string text = LevelText("| R G Y\n");
    // Kind 4 is the a, a bonus. The cell still loads as BUBTYPE_PLAIN, because the type comes from
    // the cell's section and not from its kind.
    text = Replace(text, "[lvl_0 1 1]\nm_nPhizBubIdx=2\n", "[lvl_0 1 1]\nm_nPhizBubIdx=4\n");
    m_Settings.Add(text);
    ASSERT_EQ(m_Field.LoadLevel("lvl_0", SCREEN, nullptr), S_OK);
    const CBubble& cell = m_Field.Cell(1, 1);
    EXPECT_EQ(cell.m_nPhizBubIdx, 4);
    EXPECT_EQ(cell.m_curBubState, BUBSTATE_FIELD);
    EXPECT_EQ(cell.m_nBubType, BUBTYPE_PLAIN);
    EXPECT_FALSE(cell.m_bShowFlash);
    EXPECT_FALSE(cell.m_bShowStars);
    const RECT expected = m_Field.GetCellRect(1, 1);
    EXPECT_EQ(cell.m_oRect.left, expected.left);
    EXPECT_EQ(cell.m_oRect.top, expected.top);
}

TEST_F(FieldSaveTest, LevelWithoutItsLastRowFails)
{
    ASSERT_EQ(InitField(), S_OK);
    std::string text = LevelText("| R G Y\n| G Y R\n");
    // Level rows are numbered from 1 under the ceiling, so "[lvl_0 2]" is the second and last one.
    // A broken level gives ERR_FAILED, where a broken save gives ERR_BAD_DATA.
    m_Settings.Add(Replace(text, "[lvl_0 2]\n", "[lvl_0 2x]\n"));
    EXPECT_EQ(m_Field.LoadLevel("lvl_0", SCREEN, nullptr), ERR_FAILED);
    EXPECT_EQ(m_Field.LoadLevel("lvl_9", SCREEN, nullptr), ERR_FAILED);
    EXPECT_EQ(m_Field.LoadLevel(nullptr, SCREEN, nullptr), ERR_FAILED);
}
