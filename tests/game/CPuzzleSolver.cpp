/*
 * Finds a list of aim angles that empties a puzzle level by really playing the shots on one field
 * and one gun, which all the searching shares. Load has to succeed first: it fixes the ammunition
 * order, the angles worth trying and the start snapshot. Both searches then repeat one cycle:
 * Restore a snapshot, Shoot, and Save the result as a node that remembers its parent and angle.
 * Once a node has no bubbles left, Path walks the parents back to the start to give the angles.
 * Solve and Replay both leave the field at the start snapshot.
 */
#include "tests/game/CPuzzleSolver.h"

#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "game/CGameWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_set>

namespace
{
// At most 161 angles come from this range, both ends included: (8000 + 8000) / 100 + 1.
constexpr int32_t MIN_ANGLE = -8000, MAX_ANGLE = 8000, ANGLE_STEP = 100; // the aim moves in whole degrees
constexpr int MAX_FLIGHT_TICKS = 2000;
constexpr int32_t NO_NEW_ROWS = 30000;
constexpr int BEAM_WIDTH = 40; // grids kept after each shot

// While it lives the field's background is not composed again from the archive: the search moves the
// ceiling thousands of times and never draws.
class CNoPictures
{
public:
    // The member saves the global before the body nulls it, so the destructor can put it back on
    // every way out of the scope.
    CNoPictures() : m_pManager(g_pResourceManager) { g_pResourceManager = nullptr; }
    ~CNoPictures() { g_pResourceManager = m_pManager; }
    CNoPictures(const CNoPictures&) = delete;
    CNoPictures& operator=(const CNoPictures&) = delete;

private:
    CResourceManager* m_pManager;
};
} // namespace

bool CPuzzleSolver::Load(const char* level, const RECT& area)
{
    const CIniSection* head = g_GuiSettings.FindSection((std::string(level) + "_bubble_field").c_str());
    // The field loads before the gun because the gun's load is handed the field.
    if (!head || m_Field.LoadLevel(level, area, CBubbleField::DEFAULT_STORE) != S_OK ||
        m_Gun.LoadLevel(&m_Field, level) != S_OK)
        return false;
    m_Field.m_bIsPuzzle = TRUE;
    m_Field.SetGun(&m_Gun);
    m_nShootsToFieldDown = head->GetInt("m_nShootsToFieldDown", 10);
    // The crossbow fires its sequence from the first entry on; the whole sequence is fired before any
    // generated bubble.
    const int32_t n = m_Gun.m_Ammo.GetSize();
    // The second "+ n) % n" is needed because % keeps the sign in C++. With n = 5, current 1 and
    // shown 3, the first remainder is -1 and the start becomes 4; std::rotate then moves entry 4
    // to the front and the entries before it to the back.
    const int32_t start = ((m_Gun.m_nCurRandBubble - m_Gun.m_nShowRandBubble + 1) % n + n) % n;
    m_Ammo.assign(m_Gun.m_Ammo.begin(), m_Gun.m_Ammo.end());
    std::rotate(m_Ammo.begin(), m_Ammo.begin() + start, m_Ammo.end());
    // Set before Save, which copies the counter into the start snapshot.
    m_nCounter = 1;
    m_Start = Save();
    // Angles that launch the shot alike fly alike: one of each is enough.
    m_Angles.clear();
    std::vector<std::pair<double, double>> velocities;
    for (int32_t angle = MIN_ANGLE; angle <= MAX_ANGLE; angle += ANGLE_STEP)
    {
        // Fire is called once for each angle, so the gun is made ready again each time.
        m_Gun.SetState(GUN_READY);
        m_Gun.m_nAngle = angle;
        CBubble shot = m_Gun.Fire();
        std::pair<double, double> velocity{shot.GetDX(), shot.GetDY()};
        // The velocities are compared exactly, without a tolerance. As the loop runs upwards, the
        // lowest angle of a group with equal velocities is the one kept.
        if (std::find(velocities.begin(), velocities.end(), velocity) == velocities.end())
        {
            velocities.push_back(velocity);
            m_Angles.push_back(angle);
        }
    }
    return true;
}

CPuzzleSolver::SState CPuzzleSolver::Save() const
{
    SState s;
    for (int32_t r = 0; r < m_Field.m_nRows; ++r)
    {
        for (int32_t c = 0; c < m_Field.m_nCols; ++c)
        {
            const CBubble& cell = m_Field.Cell(c, r);
            // Four bytes a cell, row by row. Restore finds them again by 4 * (row * columns +
            // column), so the order and number here must match it. The same string is also the
            // main part of the searches' duplicate keys.
            s.cells += (char)cell.m_nPhizBubIdx;
            s.cells += (char)cell.m_nBubType;
            s.cells += (char)cell.m_curBubState;
            s.cells += (char)(cell.m_bBubHitUpWall ? 1 : 0);
        }
        // One entry a row, so the vector's size also records the row count, which Restore reads
        // back.
        s.shift.push_back(m_Field.m_RowShift[r]);
    }
    s.first = m_Field.m_nFirstRowWithBubbles;
    s.lowestRow = m_Field.m_nLowestRow;
    s.lowestY = m_Field.m_nLowestBubY;
    s.total = m_Field.m_nTotalBubbleCount;
    s.counter = m_nCounter;
    s.branches = m_Field.m_Branches.rc;
    return s;
}

void CPuzzleSolver::Restore(const SState& s)
{
    const int32_t rows = (int32_t)s.shift.size();
    // The row count is part of the snapshot because lowering the ceiling adds a row; going back to
    // an earlier grid has to take it away again.
    m_Field.m_Rows.SetSize(rows);
    m_Field.m_RowShift.SetSize(rows);
    m_Field.m_nRows = rows;
    for (int32_t r = 0; r < rows; ++r)
    {
        m_Field.m_RowShift[r] = s.shift[r];
        m_Field.m_Rows[r].SetSize(m_Field.m_nCols);
        for (int32_t c = 0; c < m_Field.m_nCols; ++c)
        {
            const char* v = s.cells.data() + 4 * (r * m_Field.m_nCols + c);
            CBubble& cell = m_Field.Cell(c, r);
            // The store's bubble supplies whatever the snapshot does not hold. It has to be copied
            // first, since the assignments below then put the saved values over it.
            if (v[0] > 0)
                cell = m_Field.m_Store[(int32_t)v[0]];
            else
                cell.Clear();
            cell.m_nPhizBubIdx = v[0];
            cell.m_nBubType = v[1];
            cell.m_curBubState = v[2];
            cell.m_bBubHitUpWall = v[3];
            cell.m_bShowFlash = cell.m_bShowStars = cell.m_bBubCantFall = FALSE;
            // Set last, because the copy from the store overwrote the cell's rectangle. Note the
            // argument order: Cell takes the column first, GetCellRect the row.
            cell.SetRect(m_Field.GetCellRect(r, c));
        }
    }
    m_Field.m_nFirstRowWithBubbles = s.first;
    m_Field.m_nLowestRow = s.lowestRow;
    m_Field.m_nLowestBubY = s.lowestY;
    m_Field.m_nTotalBubbleCount = s.total;
    m_Field.m_Branches.rc = s.branches;
    m_nCounter = s.counter;
}

bool CPuzzleSolver::Shoot(int32_t kind, int32_t angle)
{
    // Counted before anything can fail, so lost and stray shots use up the budget too.
    ++m_nShotsTried;
    CBubble loaded = m_Field.m_Store[kind];
    loaded.SetPosition(m_Gun.m_nGunCenterX - loaded.GetWidth() / 2,
                       m_Gun.m_nGunCenterY - loaded.GetHeight() / 2);
    // The bubble is put straight into the gun, so the search decides the kind and the gun's own
    // place in its sequence does not matter.
    m_Gun.m_Loaded = loaded;
    m_Gun.SetState(GUN_READY);
    m_Gun.m_nAngle = angle;
    CBubble shot = m_Gun.Fire();
    if (shot.GetIndex() == 0)
        return false;
    bool stuck = false;
    for (int tick = 0; tick < MAX_FLIGHT_TICKS && !stuck; ++tick)
        stuck = m_Field.StepShot(&shot) != 0;
    // These lists are not in the snapshot, so they are emptied here, before either return, or
    // bubbles of one trial would pile up in the next.
    m_Field.m_DyingBubbles.SetSize(0);
    m_Field.m_FallingBubbles.SetSize(0);
    if (!stuck)
        return false;
    // The order matters: the counter decides whether the ceiling comes down, and the rope is
    // checked only after that. A shot that was fine where it stuck can therefore still lose. A
    // lowest bubble exactly on the rope line loses as well.
    CGameWnd::SShotCount count = CGameWnd::CountStuckShot(m_nCounter, m_nShootsToFieldDown, NO_NEW_ROWS);
    m_nCounter = count.counter;
    if (count.lowerCeiling)
        m_Field.LowerCeiling();
    return m_Field.m_nLowestBubY < m_Field.GetRopeLine();
}

bool CPuzzleSolver::BeamSearch(std::vector<int32_t>* angles, int budget)
{
    // Node 0 is the start, and its parent -1 ends the walk in Path. Nodes are only ever appended,
    // so indexes stay valid as parents even for grids the beam drops.
    std::vector<SNode> nodes{{m_Start, -1, 0, 0}};
    std::vector<int> beam{0};
    int solved = m_Start.total <= 0 ? 0 : -1;
    // Each round fires one entry of the ammunition from every grid in the beam. The budget is
    // looked at between rounds, and one round can take up to 40 * 161 = 6440 shots.
    for (size_t shot = 0; shot < m_Ammo.size() && solved < 0 && !beam.empty() && m_nShotsTried < budget;
         ++shot)
    {
        std::vector<int> next;
        std::unordered_set<std::string> seen;
        for (int index : beam)
        {
            // A copy, not a reference: the push_back below may move the nodes to new memory.
            const SState here = nodes[index].state;
            for (size_t a = 0; a < m_Angles.size() && solved < 0; ++a)
            {
                const int32_t angle = m_Angles[a];
                Restore(here);
                if (!Shoot(m_Ammo[shot], angle))
                    continue;
                SState state = Save();
                // All grids of a round have had the same number of shots, so the key needs neither
                // that number nor the counter.
                if (!seen.insert(state.cells + ":" + std::to_string(state.first)).second)
                    continue;
                nodes.push_back({std::move(state), index, angle, shot + 1});
                next.push_back((int)nodes.size() - 1);
                if (nodes.back().state.total <= 0)
                    solved = next.back();
            }
        }
        // The grids with the fewest bubbles, then those that hang highest, go on.
        std::stable_sort(next.begin(), next.end(), [&](int a, int b) {
            const SState &x = nodes[a].state, &y = nodes[b].state;
            return x.total != y.total ? x.total < y.total : x.lowestRow < y.lowestRow;
        });
        // The sort is stable, so grids that tie at the cut stay in the order they were found and a
        // run can be repeated.
        if (next.size() > (size_t)BEAM_WIDTH)
            next.resize(BEAM_WIDTH);
        beam = std::move(next);
    }
    return Path(nodes, solved, angles);
}

bool CPuzzleSolver::BestFirstSearch(std::vector<int32_t>* angles, int budget)
{
    std::vector<SNode> nodes{{m_Start, -1, 0, 0}};
    // The grid with the fewest bubbles first, then the one deeper in the game.
    using SEntry = std::tuple<int32_t, int32_t, int>;
    // std::greater puts the smallest tuple on top. The shot count goes in negated, so of two grids
    // with 5 bubbles the one after 3 shots (5, -3) comes before the one after 2 (5, -2).
    std::priority_queue<SEntry, std::vector<SEntry>, std::greater<SEntry>> open;
    open.emplace(m_Start.total, 0, 0);
    std::unordered_set<std::string> seen;
    int solved = m_Start.total <= 0 ? 0 : -1;
    while (solved < 0 && !open.empty() && m_nShotsTried < budget)
    {
        const int index = std::get<2>(open.top());
        open.pop();
        const SState here = nodes[index].state;
        const size_t shots = nodes[index].shots;
        // No ammunition is left for this grid; others in the queue may still have some.
        if (shots >= m_Ammo.size())
            continue;
        for (size_t a = 0; a < m_Angles.size() && solved < 0; ++a)
        {
            const int32_t angle = m_Angles[a];
            Restore(here);
            if (!Shoot(m_Ammo[shots], angle))
                continue;
            SState state = Save();
            // Grids of different depth meet in this queue. The same cells with another counter or
            // other ammunition left are a different position, so both numbers belong in the key.
            if (!seen.insert(state.cells + ":" + std::to_string(state.first) + ":" +
                             std::to_string(state.counter) + ":" + std::to_string(shots + 1))
                     .second)
                continue;
            const int32_t total = state.total;
            nodes.push_back({std::move(state), index, angle, shots + 1});
            if (total <= 0)
                solved = (int)nodes.size() - 1;
            open.emplace(total, -(int32_t)(shots + 1), (int)nodes.size() - 1);
        }
    }
    return Path(nodes, solved, angles);
}

bool CPuzzleSolver::Path(const std::vector<SNode>& nodes, int last, std::vector<int32_t>* angles)
{
    angles->clear();
    if (last < 0)
        return false;
    // The walk goes from last to first, hence the insertion at the front. The start node is left
    // out, so a level that is empty at the start gives true with no angles.
    for (int i = last; nodes[i].parent >= 0; i = nodes[i].parent)
        angles->insert(angles->begin(), nodes[i].angle);
    return true;
}

bool CPuzzleSolver::Solve(std::vector<int32_t>* angles, int budget)
{
    CNoPictures noPictures;
    m_nShotsTried = 0;
    // The best-first search finds most ways quickly; the beam copes with the grids where a shot has to be
    // put aside for later.
    bool solved = BestFirstSearch(angles, budget / 10) || BeamSearch(angles, budget);
    Restore(m_Start);
    return solved;
}

bool CPuzzleSolver::Replay(const std::vector<int32_t>& angles)
{
    CNoPictures noPictures;
    Restore(m_Start);
    bool cleared = m_Field.m_nTotalBubbleCount <= 0;
    // Stops at the first shot that clears the field, so angles left over are ignored.
    for (size_t i = 0; i < angles.size() && i < m_Ammo.size() && !cleared; ++i)
    {
        if (!Shoot(m_Ammo[i], angles[i]))
            break;
        cleared = m_Field.m_nTotalBubbleCount <= 0;
    }
    Restore(m_Start);
    return cleared;
}
