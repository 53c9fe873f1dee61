// Plays a puzzle level of the layout settings with its fixed ammunition, on the real field and crossbow:
// each shot is aimed at one of the crossbow's whole-degree angles, fired, and flown tick by tick until it
// sticks; the ceiling comes down at the level's pace, and a shot that leaves the lowest bubble on the
// rope loses. A best-first search over the grids the shots make, then a beam search (keeping after each
// shot the grids with the fewest bubbles), find a way to clear the level, or tell that there is none
// within their budget.
#pragma once

#include "game/CBubbleField.h"
#include "game/CBubbleGun.h"

#include <string>
#include <vector>

class CPuzzleSolver
{
public:
    // Loads the level as the game window would: the field in the area, the crossbow's sequence. False
    // when the level does not load.
    bool Load(const char* level, const RECT& area);

    // Angles (hundredths of a degree, one per shot) that clear the level, firing at most budget shots in
    // the search; false when none were found.
    bool Solve(std::vector<int32_t>* angles, int budget = 400000);
    // Plays the shots from the level's start; true when they clear it.
    bool Replay(const std::vector<int32_t>& angles);

    int32_t AmmoCount() const { return (int32_t)m_Ammo.size(); }
    int ShotsTried() const { return m_nShotsTried; }

private:
    // A grid as the search keeps it: each cell's kind, type and ceiling mark, row by row.
    struct SState
    {
        std::string cells;
        std::vector<int32_t> shift;
        int32_t first = 0, lowestRow = 0, lowestY = 0, total = 0, counter = 1;
        RECT branches = {};
    };
    struct SNode
    {
        SState state;
        int parent;
        int32_t angle;
        size_t shots; // fired to get here
    };
    bool BeamSearch(std::vector<int32_t>* angles, int budget);
    bool BestFirstSearch(std::vector<int32_t>* angles, int budget);
    // The angles from the start to the node.
    static bool Path(const std::vector<SNode>& nodes, int last, std::vector<int32_t>* angles);
    SState Save() const;
    void Restore(const SState& state);
    // Fires the shot's kind at the angle and flies it until it sticks; false when the shot never sticks
    // or the game is lost afterwards.
    bool Shoot(int32_t kind, int32_t angle);

    CBubbleField m_Field;
    CBubbleGun m_Gun;
    std::vector<int32_t> m_Ammo;
    std::vector<int32_t> m_Angles; // one for each launch velocity the crossbow can give
    int32_t m_nShootsToFieldDown = 10;
    int32_t m_nCounter = 1;
    SState m_Start;
    int m_nShotsTried = 0;
};
