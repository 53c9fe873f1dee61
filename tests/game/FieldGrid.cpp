/*
 * Converts between a field's cells and rows of letters, so that a test can write a position as
 * text and compare the result as text. One string of letters serves both directions. SetGrid
 * writes cells directly and then restores the field's count and lowest row itself, while
 * FieldInvariant checks that such bookkeeping still agrees with the cells.
 */
#include "tests/game/FieldGrid.h"

#include <sstream>

namespace
{
// A letter's position is its kind: '.' is 0, an empty cell, 'a' is 4 and 'C' is 8. The order must
// follow the store's.
const std::string kLetters = ".RGYabcXC";
} // namespace

int32_t KindOfLetter(char letter)
{
    // An unknown letter gives -1, which SetGrid reports as a test failure.
    size_t at = kLetters.find(letter);
    return at == std::string::npos ? -1 : (int32_t)at;
}

char LetterOfKind(int32_t kind)
{
    return kind >= 0 && kind < (int32_t)kLetters.size() ? kLetters[kind] : '?';
}

void SetGrid(CBubbleField& field, const GridRows& rows)
{
    int32_t first = field.m_nFirstRowWithBubbles;
    // With the first bubble row at 1 and 9 rows of text, the field must have at least 10 rows.
    while (first + (int32_t)rows.size() > field.m_nRows)
        field.AppendRow();
    int32_t total = 0;
    // Runs to the field's last row, so rows below the given text are emptied as well.
    for (int32_t r = first; r < field.m_nRows; ++r)
    {
        std::vector<std::string> words;
        if (r - first < (int32_t)rows.size())
        {
            std::istringstream in(rows[r - first]);
            for (std::string w; in >> w;)
                words.push_back(w);
            EXPECT_EQ((int32_t)words.size(), field.m_nCols) << "row " << r - first << ": " << rows[r - first];
        }
        for (int32_t c = 0; c < field.m_nCols; ++c)
        {
            int32_t kind = c < (int32_t)words.size() && words[c].size() == 1 ? KindOfLetter(words[c][0]) : 0;
            EXPECT_GE(kind, 0) << "row " << r - first << " column " << c;
            CBubble& cell = field.Cell(c, r);
            if (kind > 0 && kind < field.m_Store.GetSize())
            {
                cell = field.m_Store[kind];
                cell.m_nPhizBubIdx = kind;
                cell.m_curBubState = BUBSTATE_FIELD;
                ++total;
            }
            else
                cell = CBubble();
            if (kind <= 0)
                cell.Clear();
            // Done after the assignments above, so the cell ends up at its own grid place whatever
            // rectangle the assigned bubble carried.
            cell.SetRect(field.GetCellRect(r, c));
        }
    }
    field.m_nTotalBubbleCount = total;
    field.UpdateLowestRow(TRUE);
}

GridRows DumpGrid(const CBubbleField& field)
{
    GridRows rows;
    for (int32_t r = field.m_nFirstRowWithBubbles; r < field.m_nRows; ++r)
    {
        // The leading space shows a shifted row; SetGrid skips blanks, so it can read a dump back.
        std::string row = field.m_RowShift[r] ? " " : "";
        for (int32_t c = 0; c < field.m_nCols; ++c)
        {
            if (c > 0)
                row += ' ';
            row += LetterOfKind(field.Cell(c, r).m_nPhizBubIdx);
        }
        rows.push_back(row);
    }
    // Only empty rows at the end are dropped; one between filled rows stays, and an empty field
    // gives an empty list.
    while (!rows.empty() && rows.back().find_first_not_of(" .") == std::string::npos)
        rows.pop_back();
    return rows;
}

std::string Kinds(const CDynArray<CBubble>& bubbles)
{
    std::string out;
    for (const CBubble& b : bubbles)
        out += LetterOfKind(b.m_nPhizBubIdx);
    return out;
}

::testing::AssertionResult FieldInvariant(const CBubbleField& field)
{
    int32_t occupied = 0;
    for (int32_t r = 0; r < field.m_nRows; ++r)
        for (int32_t c = 0; c < field.m_nCols; ++c)
        {
            const CBubble& cell = field.Cell(c, r);
            if (cell.m_bBubCantFall)
                return ::testing::AssertionFailure() << "anchored mark left at " << c << "," << r;
            if (cell.m_curBubState == BUBSTATE_DYING)
                return ::testing::AssertionFailure() << "dying state left at " << c << "," << r;
            // Rows above the first bubble row form the ceiling: they hold hidden bubbles of kind 1
            // marked as touching the upper wall, and are left out of the total.
            if (r < field.m_nFirstRowWithBubbles)
            {
                if (cell.m_nPhizBubIdx != 1 || !cell.m_bBubHitUpWall || cell.m_curBubState != BUBSTATE_HIDDEN)
                    return ::testing::AssertionFailure()
                           << "ceiling cell " << c << "," << r << " is not hidden";
            }
            else if (cell.m_nPhizBubIdx > 0)
                ++occupied;
        }
    if (occupied != field.m_nTotalBubbleCount)
        return ::testing::AssertionFailure()
               << "total " << field.m_nTotalBubbleCount << " but " << occupied << " occupied cells";
    return ::testing::AssertionSuccess();
}
