// Puzzle levels written compactly, expanded into the sections the game reads from its layout settings.
//
//   ; a comment (lines starting with ';' and blank lines are skipped)
//   kinds R O Y G B P r:3 o:3 X:2 C:1   the letters of the store's kinds 1, 2, 3, ... in order, each
//                                        with its bubble type after ':' (0 when left out)
//   set easy_puzzle                      the name of the set; its levels are easy_puzzle_0, _1, ...
//   level                                starts the next level
//   down 12                              shots between ceiling moves (m_nShootsToFieldDown, default 10)
//   belt 3                               bubbles waiting on the belt (m_nShowRandBubble, default 3)
//   trace 2                              shots with the aiming trace at the start (default 0)
//   ammo R R O Y                         the ammunition in firing order; more ammo lines add to it
//   | R R O O Y Y                        one row of the grid from the top: a letter per cell, '.' for
//   |  R O O Y Y                         an empty one; blanks only separate the cells
//
// Every level becomes: a marker section named by the level (the next-level screen looks for it), the
// section "<level>_bubble_field" with m_nCols, m_nRows (the ceiling row 0 included),
// m_nTotalBubbleCount and m_nShootsToFieldDown; for each row i the section "<level> i" with its shift
// flag (row 0 shifted, then alternating) and for each cell j "<level> i j" with its bubble's keys (row 0
// ceiling bubbles); "<level>_bubble_gun" and "<level>_bubble_gun_ammo" with the ammunition.
#pragma once

#include <string>
#include <vector>

class CPuzzleText
{
public:
    struct SLevel
    {
        int32_t nShootsToFieldDown = 10;
        int32_t nBelt = 3;
        int32_t nTraceShots = 0;
        std::vector<int32_t> ammo; // store indexes
        std::vector<std::vector<int32_t>>
            rows; // store indexes, 0 empty; row 0 is the first under the ceiling
    };
    struct SKind
    {
        char letter;
        int32_t type;
    };

    // Reads the compact form. False with "LINE: REASON" in error when the
    // text is not well formed or a level cannot be played (no ammunition, the belt not shorter than the
    // ammunition, rows of different lengths or fewer than three cells, a letter not among the kinds).
    bool Parse(const std::string& text, std::string* error);
    // The settings text form of every level, for the settings compiler.
    std::string Expand() const;
    // Parse and Expand in one.
    static bool Expand(const std::string& text, std::string* settings, std::string* error);

    const std::string& SetName() const { return m_sSet; }
    const std::vector<SLevel>& Levels() const { return m_Levels; }
    // The level's section name: the set followed by "_" and its number.
    std::string LevelName(size_t level) const;

private:
    // The store index of a letter (0 for '.'), or -1.
    int32_t KindOf(char letter) const;
    bool CheckLevel(const SLevel& level, std::string* reason) const;

    std::vector<SKind> m_Kinds;
    std::string m_sSet;
    std::vector<SLevel> m_Levels;
};
