// The field's grid written as rows of letters, one word per cell, for tables of cases:
//   R G Y   colours 1 to 3          a b c   trace bonuses 4 to 6 (carrying R, G, Y)
//   X       the bomb (7)            C       the chameleon (8)
//   .       an empty cell           ?       any other kind
// A row is one string of words separated by blanks; leading blanks are ignored, and DumpGrid writes a
// shifted row with one leading blank so the parity shows. The rows start at the first playable row.
#pragma once

#include "game/CBubbleField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GridRows = std::vector<std::string>;

// The kind of a letter (0 for '.'), -1 for an unknown letter.
int32_t KindOfLetter(char letter);
char LetterOfKind(int32_t kind);

// Fills the playable rows from the text (rows the text leaves out become empty; the grid grows when the
// text has more rows), each cell a copy of its kind's prototype on the field at its grid place. Sets the
// total and the lowest row from what it placed.
void SetGrid(CBubbleField& field, const GridRows& rows);
// The playable rows as SetGrid reads them, trailing empty rows left out.
GridRows DumpGrid(const CBubbleField& field);
// The kinds of a list of bubbles as letters, in list order.
std::string Kinds(const CDynArray<CBubble>& bubbles);
// The field's rules that hold between operations: the total counts the occupied playable cells, no
// cell keeps the anchored mark or the dying state, the ceiling rows are hidden ceiling bubbles.
::testing::AssertionResult FieldInvariant(const CBubbleField& field);
