/*
 * Runs the hexagonal board: lays out the grid, flies the shot until it sticks, bursts groups,
 * drops what hangs free and draws the result. StepShot is the main path: FindSnapCell picks the
 * cell, then RemoveGroup and DropFloating empty cells, and the copies they make pass through the
 * dying and falling lists that Draw advances, ending as particles that UpdateEffects moves. Rows
 * above m_nFirstRowWithBubbles are hidden ceiling, and m_nLowestBubY bounds the snapping search.
 * Init, directly or through a load, must come first. Both searches share m_Cells as their work
 * list, so each clears it before use.
 */
#include "game/CBubbleField.h"

#include "controls/ResourceSprite.h"
#include "core/base/CRandomSource.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "core/sound/CSoundManager.h"
#include "game/CGunLink.h"
#include "game/SpritePair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

namespace
{
constexpr const char* DECOR_SECTION = "main_wnd";
constexpr int32_t SOUND_VOLUME = 64;
// In squared pixels, as SnapDistance returns them: 100 times 100.
constexpr double SNAP_REACH = 10000.0; // a cell further than 100 pixels is never chosen
constexpr int32_t SAVED_SECTION_SIZE = 1024;

// Bomb blast offsets (column, row) for a bomb in an unshifted and in a shifted row.
// clang-format off
constexpr POINT BLAST[2][14] = {
    {{0, 2}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {-2, -1}, {-1, -1}, {0, -1},
     {1, -1}, {0, -2}},
    {{0, 2}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {-1, -1}, {0, -1}, {1, -1},
     {2, -1}, {0, -2}},
};
// clang-format on

// A random number from 0 to n - 1 (n > 0), from the game's stream or another.
int32_t RandomBelow(int32_t n, int32_t (*next)() = GameRand)
{
    // The remainder takes the sign of the drawn number: -7 % 5 is -2, which becomes 3.
    int32_t v = next() % n;
    return v < 0 ? v + n : v;
}

// A random number of the effects' stream below n, or 0 without drawing when n gives no range.
int32_t EffectsPart(int32_t n)
{
    return n > 0 ? RandomBelow(n, EffectsRand) : 0;
}

RECT PlacedRect(LONG left, LONG top, const CSprite& image)
{
    SIZE size = image.GetSize();
    return RECT{left, top, left + size.cx, top + size.cy};
}

} // namespace

CBubbleField::CBubbleField()
{
    // Slot 0 is the empty kind, which ReadGrid copies into cells without a bubble; real kinds
    // start at 1.
    m_Store.SetSize(1);
}

// The field owns both surfaces; RenderBackground also deletes them before it makes new ones.
CBubbleField::~CBubbleField()
{
    delete m_pBackground;
    delete m_pBackdrop;
}

// The order matters: the store supplies the cell size and the decor the height of the branches,
// and both go into the field rectangle from which the cells are placed. A failed call can leave
// store and decor already replaced, so the field is usable only after success.
HRESULT CBubbleField::Init(const RECT& rect, int32_t rows, int32_t cols, const char* storeName)
{
    // A field starts empty: nothing counted, bursting, falling or splashing from an earlier one.
    m_nTotalBubbleCount = 0;
    m_DyingBubbles.SetSize(0);
    m_FallingBubbles.SetSize(0);
    m_Particles.SetSize(0);
    ClearCells();
    if (rows <= 0 || cols <= 2)
        return E_INVALIDARG;

    // Apart from lack of memory, a store failure is not returned as such: a store that still has
    // kind 1 with a picture is enough to go on.
    const HRESULT store =
        LoadStore(g_GuiSettings.FindSection(storeName && *storeName ? storeName : DEFAULT_STORE));
    const HRESULT decor = LoadDecor(DECOR_SECTION);
    if (store == E_OUTOFMEMORY || decor == E_OUTOFMEMORY)
        return E_OUTOFMEMORY;
    if (FAILED(decor) || m_Store.GetSize() < 2)
        return ERR_FAILED;
    const CSprite& first = m_Store[1].m_Pairs[CBubble::PAIR_ON_FIELD].image;
    if (first.GetFrameCount() <= 0)
        return ERR_FAILED;
    SIZE cell = first.GetSize(0);
    m_rcCell = RECT{0, 0, cell.cx, cell.cy};
    // An offset missing from the settings is -1 and becomes half a cell; an explicit 0 is kept
    // here and gives straight columns.
    if (m_nRowsXOffset < 0)
        m_nRowsXOffset = cell.cx / 2;
    if (m_nRowsYOffset <= 0) // 0 would stack every row on the first
        m_nRowsYOffset = cell.cy / 2;

    // Shifted rows stick out by the x offset, so 10 columns of 20 pixels with offset 10 need 210.
    // The 64-bit arithmetic keeps large counts from overflowing.
    int64_t gridW = (int64_t)m_nRowsXOffset + (int64_t)cols * cell.cx;
    if (gridW > (int64_t)rect.right - rect.left || (int64_t)cell.cy * rows > (int64_t)rect.bottom - rect.top)
        return E_INVALIDARG;
    // What is left over is split evenly: a grid of 210 in an area 240 wide starts 15 pixels in.
    LONG x0 = rect.left + (LONG)(((int64_t)rect.right - rect.left - gridW) / 2);
    LONG branchesH = m_Branches.image.GetSize().cy;
    // Row 0 is the hidden ceiling, so the field begins one row above the height of the branches:
    // in an area starting at 0, branches 30 high and rows 17 apart put the field's top at 13 and
    // row 1 at 30.
    m_oFieldRect = RECT{x0, rect.top + branchesH - m_nRowsYOffset, x0 + (LONG)gridW, rect.bottom};

    // One row more than asked, for the hidden ceiling row 0.
    m_nRows = rows + 1;
    m_nCols = cols;
    m_Rows.SetSize(0);
    m_Rows.SetSize(m_nRows);
    m_RowShift.SetSize(m_nRows);
    bool made = m_Rows.GetSize() == m_nRows && m_RowShift.GetSize() == m_nRows;
    for (int32_t r = 0; made && r < m_nRows; ++r)
    {
        // Even rows start shifted. Later code reads this flag and not the row number, because the
        // flags move along when rows are pushed down.
        m_RowShift[r] = r % 2 == 0 ? 1 : 0;
        m_Rows[r].SetSize(m_nCols);
        made = m_Rows[r].GetSize() == m_nCols;
    }
    if (!made)
    {
        // Out of memory: a field without rows, which adds no row and lowers no ceiling.
        m_Rows.SetSize(0);
        m_RowShift.SetSize(0);
        m_nRows = 0;
        // With no rows, a first row of 1 lies past the end, which makes LowerCeiling and
        // AddRandomRow return early.
        m_nFirstRowWithBubbles = m_nLowestRow = 1;
        return E_OUTOFMEMORY;
    }
    for (int32_t c = 0; c < m_nCols; ++c)
        MakeCeilingCell(c, 0);
    // Every cell knows its place from the start, so snapping measures to real corners.
    for (int32_t r = 1; r < m_nRows; ++r)
        for (int32_t c = 0; c < m_nCols; ++c)
        {
            Cell(c, r).Clear();
            Cell(c, r).SetRect(GetCellRect(r, c));
        }
    m_nFirstRowWithBubbles = 1;
    m_nLowestRow = 1;
    m_nLowestBubY = m_oFieldRect.top + m_nRowsYOffset + cell.cy;

    // LoadDecor has just succeeded on this section, so the lookup finds it again.
    const CIniSection* wnd = g_GuiSettings.FindSection(DECOR_SECTION);
    LONG treeRight = x0 + wnd->GetInt("leftTreeBubOffset", 0);
    m_LeftTree.rc = PlacedRect(treeRight - m_LeftTree.image.GetSize().cx, rect.top, m_LeftTree.image);
    m_LeftBranches.rc = PlacedRect(m_LeftTree.rc.right + wnd->GetInt("leftBranchesXOffset", 0),
                                   rect.top + wnd->GetInt("leftBranchesYOffset", 0), m_LeftBranches.image);
    m_RightTree.rc =
        PlacedRect(m_oFieldRect.right + wnd->GetInt("rightTreeBubOffset", 0), rect.top, m_RightTree.image);
    m_RightBranches.rc = PlacedRect(m_RightTree.rc.left + wnd->GetInt("rightBranchesXOffset", 0),
                                    rect.top + wnd->GetInt("rightBranchesYOffset", 0), m_RightBranches.image);
    LONG ropeY = wnd->GetInt("ropeY", 0);
    m_Rope.rc = RECT{x0, ropeY, m_oFieldRect.right, ropeY + m_Rope.image.GetSize().cy};
    // The branches end level with the bottom of ceiling row 0.
    LONG branchesTop = m_oFieldRect.top + cell.cy - branchesH;
    m_Branches.rc = RECT{rect.left, branchesTop, rect.right, branchesTop + branchesH};

    RenderBackground();
    m_Scratch = m_Store[1];
    return m_Particle.Load();
}

// Everything is reset before the section is checked, so a refused section leaves only the empty
// slot 0. RemoveGroup takes indices from the first bonus up to the first bomb as bonuses, and the
// random choices take those below the first bonus as colours, so the section must list its kinds
// in that order.
HRESULT CBubbleField::LoadStore(const CIniSection* section)
{
    // Nothing of an earlier store survives.
    m_nFirstBonusIdx = m_nFirstBombIdx = m_nFirstChameleonIdx = NO_INDEX;
    m_nRowsXOffset = m_nRowsYOffset = -1;
    m_nScorePerDeadClassic = m_nScorePerFallingClassic = m_nScorePerDeadPuzzle = m_nScorePerFallingPuzzle = 0;
    m_Store.SetSize(0);
    m_Store.SetSize(1);
    bool outOfMemory = false;
    if (!IsStoreSection(section))
        return E_INVALIDARG;
    int32_t count = section->GetInt("bubCount", 0);
    // One more than this count, for slot 0, would overflow.
    if (count == INT32_MAX)
        return E_OUTOFMEMORY;
    m_Store.SetSize(count + 1);
    if (m_Store.GetSize() != count + 1)
    {
        m_Store.SetSize(1);
        return E_OUTOFMEMORY;
    }
    for (int32_t i = 1; i <= count; ++i)
    {
        // Keys run from 1 to count; a gap ends the load with the earlier kinds filled and the row
        // offsets still -1.
        const char* name = section->FindValue(std::to_string(i).c_str());
        if (!name)
            return E_INVALIDARG;
        CBubble& kind = m_Store[i];
        // A kind that fails stays as far as it got.
        if (kind.LoadFromConfig(g_GuiSettings.FindSection(name)) == E_OUTOFMEMORY)
            outOfMemory = true;
        if (kind.m_nBubType == BUBTYPE_CHAMELEON && m_nFirstChameleonIdx == NO_INDEX)
            m_nFirstChameleonIdx = i;
        else if (kind.m_nBubType == BUBTYPE_BOMB && m_nFirstBombIdx == NO_INDEX)
            m_nFirstBombIdx = i;
        else if (kind.m_nBubType == BUBTYPE_BONUS && m_nFirstBonusIdx == NO_INDEX)
            m_nFirstBonusIdx = i;
    }
    m_nRowsYOffset = section->GetInt("rowsYoffset", -1);
    m_nRowsXOffset = section->GetInt("rowsXoffset", -1);
    m_nScorePerDeadClassic = section->GetInt("ScorePerDeadBubbleClassic", 0);
    m_nScorePerFallingClassic = section->GetInt("ScorePefFallingBubbleClassic", 0);
    m_nScorePerDeadPuzzle = section->GetInt("ScorePerDeadBubblePuzzle", 0);
    m_nScorePerFallingPuzzle = section->GetInt("ScorePefFallingBubblePuzzle", 0);
    return outOfMemory ? E_OUTOFMEMORY : S_OK;
}

bool CBubbleField::IsStoreSection(const CIniSection* section)
{
    return section != nullptr && section->GetInt("bubCount", 0) > 0;
}

HRESULT CBubbleField::LoadDecor(const char* sectionName)
{
    const CIniSection* section =
        g_GuiSettings.FindSection(sectionName && *sectionName ? sectionName : DECOR_SECTION);
    if (!section)
        return ERR_FAILED;
    struct SNamedDecor
    {
        const char* prefix;
        SDecor* decor;
    };
    const SNamedDecor pictures[] = {{"leftTree", &m_LeftTree},         {"rightTree", &m_RightTree},
                                    {"branches", &m_Branches},         {"rope", &m_Rope},
                                    {"leftBranches", &m_LeftBranches}, {"rightBranches", &m_RightBranches}};
    for (const SNamedDecor& p : pictures)
    {
        const HRESULT hr = LoadSpritePair(section, p.prefix, &p.decor->image, &p.decor->mask, &p.decor->rc);
        if (FAILED(hr))
            return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : ERR_FAILED;
    }
    m_nFlashFrequency = section->GetInt("bubFlashFrequency", 0);
    m_nFlashQuantity = section->GetInt("bubFlashQuantity", 0);
    m_nStarsFrequency = section->GetInt("bubStarsFrequency", 0);
    m_nStarsQuantity = section->GetInt("bubStarsQuantity", 0);
    m_nParticlesQuantity = section->GetInt("ParticlesQuantity", 0);
    m_dParticlesInitialDX = section->GetDouble("ParticlesInitialDX", 0);
    m_dParticlesInitialDY = section->GetDouble("ParticlesInitialDY", 0);
    m_nParticlesRandomDX = section->GetInt("ParticlesRandomDX", 0);
    m_nParticlesRandomDY = section->GetInt("ParticlesRandomDY", 0);
    m_dParticlesBaseDX = section->GetDouble("ParticlesBaseDX", 0);
    m_dParticlesBaseDY = section->GetDouble("ParticlesBaseDY", 0);
    m_dFallingAccel = section->GetDouble("bubFallingAccel", 0);
    return S_OK;
}

// A row outside the grid counts as unshifted, which lets GetNeighbours ask about the row above row
// 0.
bool CBubbleField::IsShifted(int32_t row) const
{
    return row >= 0 && row < m_RowShift.GetSize() && m_RowShift[row] != 0;
}

// Places are computed from the layout, without reading the cell. With the field at 15, 13, cells
// of 20 by 20 and offsets 10 and 17, column 3 of a shifted row 2 gets left 85 and top 47. Rows 17
// apart overlap by 3 pixels, so that round bubbles nest.
RECT CBubbleField::GetCellRect(int32_t row, int32_t col) const
{
    LONG left = m_oFieldRect.left + col * GetCellWidth() + (IsShifted(row) ? m_nRowsXOffset : 0);
    LONG top = m_oFieldRect.top + row * m_nRowsYOffset;
    return RECT{left, top, left + GetCellWidth(), top + GetCellHeight()};
}

// Reads the corner stored in the cell, so it depends on SetRect having been called on that cell;
// outside the grid it gives 0, 0.
POINT CBubbleField::GetCellPos(int32_t col, int32_t row) const
{
    if (!InGrid(col, row))
        return POINT{0, 0};
    const RECT& rc = Cell(col, row).m_oRect;
    return POINT{rc.left, rc.top};
}

// The row is settled first because its shift decides the column. A point outside the field is
// clamped to the nearest edge cell. With the field's top at 13 and rows 17 apart, y 50 gives 37 /
// 17, which is row 2.
POINT CBubbleField::CellFromPoint(int32_t x, int32_t y) const
{
    int64_t row = m_nRowsYOffset > 0 ? ((int64_t)y - m_oFieldRect.top) / m_nRowsYOffset : 0;
    if (row > m_nRows - 1)
        row = m_nRows - 1;
    if (row < 0)
        row = 0;
    int64_t shift = IsShifted((int32_t)row) ? m_nRowsXOffset : 0;
    int64_t col = GetCellWidth() > 0 ? ((int64_t)x - m_oFieldRect.left - shift) / GetCellWidth() : 0;
    if (col > m_nCols - 1)
        col = m_nCols - 1;
    if (col < 0)
        col = 0;
    return POINT{(LONG)col, (LONG)row};
}

// With recount the grid is scanned upwards from the last row and the first occupied row wins; an
// empty field falls back to the first playable row. Without it just the pixel line is derived from
// m_nLowestRow: row 2 with the top at 13, spacing 17 and height 20 gives 67.
void CBubbleField::UpdateLowestRow(BOOL recount)
{
    if (recount)
    {
        m_nLowestRow = m_nFirstRowWithBubbles;
        for (int32_t r = m_nRows - 1; r > m_nFirstRowWithBubbles; --r)
        {
            bool holds = false;
            for (int32_t c = 0; c < m_nCols && !holds; ++c)
                holds = Cell(c, r).m_nPhizBubIdx > 0;
            if (holds)
            {
                m_nLowestRow = r;
                break;
            }
        }
    }
    m_nLowestBubY = m_oFieldRect.top + m_nLowestRow * m_nRowsYOffset + GetCellHeight();
}

// Two neighbours lie beside the cell and two in each adjoining row. When the adjoining row is
// shifted, column 4 touches its columns 3 and 4, otherwise 4 and 5; this relies on adjoining rows
// having opposite shifts. Ceiling rows and places off the grid are dropped, so the count may be
// below six.
int32_t CBubbleField::GetNeighbours(int32_t col, int32_t row, POINT out[6]) const
{
    int32_t count = 0;
    auto add = [&](int32_t c, int32_t r) {
        if (InGrid(c, r) && r >= m_nFirstRowWithBubbles)
            out[count++] = POINT{c, r};
    };
    add(col - 1, row);
    add(col + 1, row);
    add(col, row - 1);
    add(IsShifted(row - 1) ? col - 1 : col + 1, row - 1);
    if (row + 1 < m_nRows)
    {
        add(col, row + 1);
        add(IsShifted(row + 1) ? col - 1 : col + 1, row + 1);
    }
    return count;
}

// Builds two surfaces: the background that Draw copies to the target, and the backdrop, from which
// RedrawCeiling erases the old branches. A backdrop that cannot be made is tolerated and costs a
// full rendering at each ceiling move.
void CBubbleField::RenderBackground()
{
    delete m_pBackground;
    delete m_pBackdrop;
    m_pBackdrop = nullptr;
    m_pBackground = new (std::nothrow) CGameSurface();
    if (!m_pBackground)
        return;
    const CIniSection* wnd = g_GuiSettings.FindSection(DECOR_SECTION);
    const DWORD pictureId = wnd ? wnd->GetDword("background", 0) : 0;
    // The picture as decoded once and kept by id while the screens run; a strip of several frames (or
    // none kept) is read whole as it is.
    CSprite picture;
    // Points into picture, which must therefore live until the copy below is done.
    const CGameSurface* kept = nullptr;
    if (wnd && SUCCEEDED(LoadSpriteFromResource(picture, pictureId)) && picture.GetFrameCount() == 1)
        kept = picture.GetFrameSurface();
    void* data = nullptr;
    DWORD size = 0;
    if (kept && kept->HasPixels() && SUCCEEDED(m_pBackground->CopySurface(kept)))
        m_pBackground->SetColorKey(kept->GetColorKey());
    else if (wnd && g_pResourceManager && g_pResourceManager->GetResource(pictureId, &data, &size))
        m_pBackground->CreateFromMemory(0, data, size);
    RECT whole{0, 0, m_pBackground->GetWidth(), m_pBackground->GetHeight()};
    m_pBackground->SetClipper(&whole);
    for (SDecor* decor : {&m_Rope, &m_LeftTree, &m_LeftBranches, &m_RightTree, &m_RightBranches})
        DrawPair(m_pBackground, decor->image, decor->mask, decor->rc.left, decor->rc.top);
    // Everything but the ceiling, which is drawn last and alone moves.
    m_pBackdrop = new (std::nothrow) CGameSurface();
    if (m_pBackdrop && (!m_pBackground->HasPixels() || FAILED(m_pBackdrop->CopySurface(m_pBackground))))
    {
        delete m_pBackdrop;
        m_pBackdrop = nullptr;
    }
    DrawPair(m_pBackground, m_Branches.image, m_Branches.mask, m_Branches.rc.left, m_Branches.rc.top);
    m_pBackground->SetClipper(nullptr);
}

// m_Branches.rc must already hold the new place, while old is where the picture still stands. The
// erased area takes the picture's own size and not that of the rectangle, since Init lets the
// rectangle span the whole area whatever the picture's width.
void CBubbleField::RedrawCeiling(const RECT& old)
{
    if (!m_pBackground || !m_pBackdrop)
    {
        RenderBackground();
        return;
    }
    RECT whole{0, 0, m_pBackground->GetWidth(), m_pBackground->GetHeight()};
    SIZE drawn = m_Branches.image.GetSize();
    RECT covered{std::max(old.left, (LONG)0), std::max(old.top, (LONG)0),
                 std::min(old.left + drawn.cx, whole.right), std::min(old.top + drawn.cy, whole.bottom)};
    m_pBackground->SetClipper(&whole);
    if (covered.left < covered.right && covered.top < covered.bottom)
        m_pBackground->Blt(covered.left, covered.top, m_pBackdrop, &covered, 0);
    DrawPair(m_pBackground, m_Branches.image, m_Branches.mask, m_Branches.rc.left, m_Branches.rc.top);
    m_pBackground->SetClipper(nullptr);
}

// Drawing also advances the game: animations tick, bursts end and falling bubbles move. The
// overlay counts taken here limit what UpdateEffects starts next. Dying bubbles go before falling
// ones, so a bubble that reaches the rope in this pass turns into particles on the next.
void CBubbleField::Draw(CKitSurface* target)
{
    if (!target)
        return;
    if (m_pBackground && m_pBackground->HasPixels())
        target->Blt(0, 0, m_pBackground, nullptr, 0);
    m_nFlashingCount = 0;
    m_nStarsCount = 0;
    for (int32_t r = m_nFirstRowWithBubbles; r < m_nRows; ++r)
        for (int32_t c = 0; c < m_nCols; ++c)
        {
            CBubble& cell = Cell(c, r);
            if (cell.m_nPhizBubIdx <= 0)
                continue;
            // Drawn before counting, because the draw may just have ended an overlay.
            cell.Draw(target);
            if (cell.m_bShowFlash)
                ++m_nFlashingCount;
            if (cell.m_bShowStars)
                ++m_nStarsCount;
        }
    UpdateDyingBubbles(target);
    UpdateFallingBubbles(target);
}

void CBubbleField::DrawParticles(CKitSurface* target)
{
    for (CParticle& particle : m_Particles)
        particle.Draw(target);
}

void CBubbleField::ClearCells()
{
    if (m_Cells.GetSize() > 0)
        m_Cells.RemoveAt(0, m_Cells.GetSize()); // the storage stays for the next search
}

// A ceiling cell has a positive index so that shots hit it, while the hidden state keeps it from
// being drawn or joining a group. The wall mark tells AdoptKind not to copy it. The rectangle is
// set after the copy, which brings the prototype's own.
void CBubbleField::MakeCeilingCell(int32_t col, int32_t row)
{
    CBubble& cell = Cell(col, row);
    cell = m_Store[1];
    cell.m_nPhizBubIdx = 1;
    cell.SetRect(GetCellRect(row, col));
    cell.m_bBubHitUpWall = TRUE;
    cell.m_curBubState = BUBSTATE_HIDDEN;
}

void CBubbleField::PlaySound(DWORD id)
{
    GetSoundManager()->PlaySound(id, SOUND_VOLUME, 1);
}

// ---- The shot ----

int32_t CBubbleField::StepShot(CBubble* shot)
{
    // The result is 1 once the shot has come to rest, and 0 while it flies on or when there is
    // none.
    if (!shot)
        return 0;
    m_Scratch = *shot;
    double x0 = m_Scratch.m_dX, y0 = m_Scratch.m_dY;
    m_Scratch.Move(m_oFieldRect);
    double dx = m_Scratch.m_dDX, dy = m_Scratch.m_dDY;
    // Three quarters of the half width, the radius a shrunken bubble has in Collides: 7.5 for a
    // 20-pixel bubble, so a speed of 8 along one axis counts as fast.
    double t = 0.75 * (double)(m_Scratch.GetWidth() / 2);
    POINT cell{-1, -1};
    // (A bubble narrower than 2 pixels has no sub-step length.)
    bool fast = t > 0 && (std::fabs(std::trunc(dx)) > t || std::fabs(std::trunc(dy)) > t);
    bool found = false;
    if (fast && std::trunc(m_Scratch.m_dY) <= (double)m_nLowestBubY)
    {
        // Short steps of three eighths of the half width, so a fast shot cannot pass between bubbles.
        double len = std::sqrt(dx * dx + dy * dy);
        double h = t / 2;
        // For dx 8 and dy 6 the length is 10 and h is 3.75, so n is 2: the spots 3.75 and 7.5
        // along the way are tested here, and the full step of 10 by the ordinary move below.
        double n = std::trunc(len / h);
        m_Scratch.MoveTo(x0, y0);
        m_Scratch.m_dDX = dx * (h / len);
        m_Scratch.m_dDY = dy * (h / len);
        m_Scratch.Move(m_oFieldRect);
        for (double i = 0; i < n; ++i)
        {
            double sx = std::trunc(m_Scratch.m_dX), sy = std::trunc(m_Scratch.m_dY);
            if (sx < m_oFieldRect.left || sx > m_oFieldRect.right || sy < m_oFieldRect.top ||
                sy > m_oFieldRect.bottom)
                break;
            cell = FindSnapCell(&m_Scratch);
            if (cell.x >= 0 && cell.y >= 0)
            {
                found = true;
                break;
            }
            m_Scratch.Move(m_oFieldRect);
        }
        // FindSnapCell may have changed the scratch bubble's kind, so the whole bubble is copied
        // back and not only its place.
        if (found)
            *shot = m_Scratch;
    }
    if (!found)
    {
        shot->Move(m_oFieldRect);
        cell = FindSnapCell(shot);
    }
    if (cell.x < 0 || cell.y < 0)
        return 0;

    PlaySound(SND_BUBBLE_STUCK);
    if (m_pGun)
        m_pGun->InvalidateTrace();
    CBubble& rest = Cell(cell.x, cell.y);
    // The flying bubble becomes the cell and takes the grid's exact rectangle. It is counted
    // before RemoveGroup, which subtracts it again if it bursts.
    rest = *shot;
    rest.SetRect(GetCellRect(cell.y, cell.x));
    ++m_nTotalBubbleCount;
    if (cell.y > m_nLowestRow)
        UpdateLowestRow(TRUE);
    int32_t perDead = m_bIsPuzzle ? m_nScorePerDeadPuzzle : m_nScorePerDeadClassic;
    int32_t perFalling = m_bIsPuzzle ? m_nScorePerFallingPuzzle : m_nScorePerFallingClassic;
    int32_t score = m_pGun ? m_pGun->GetScore() : 0;
    // Bursting comes before dropping, since bubbles lose their hold only when the group is gone.
    // With 4 burst at 10 points and 2 dropped at 20 the score rises by 40 + 40.
    int32_t burst = RemoveGroup(cell.x, cell.y);
    if (m_pGun)
        m_pGun->AddScore(burst * perDead);
    int32_t dropped = DropFloating();
    if (m_pGun)
        m_pGun->AddScore(dropped * perFalling);
    // The snap may have lowered the last occupied row and the burst may have emptied some, so row
    // and pixel line are both taken anew.
    UpdateLowestRow(TRUE);
    if (m_pGun && m_pGun->GetScore() != score)
        m_pGun->InvalidateTrace();
    return 1;
}

// The distance runs between top-left corners and stays squared, since it is only compared; 64 bits
// keep the products from overflowing.
int64_t CBubbleField::SnapDistance(const CBubble& bubble, int32_t col, int32_t row) const
{
    POINT corner = GetCellPos(col, row);
    int64_t dx = (int64_t)bubble.m_oRect.left - corner.x, dy = (int64_t)bubble.m_oRect.top - corner.y;
    return dx * dx + dy * dy;
}

// Place and speed survive the change of kind. The type is copied too, so a chameleon that touches
// an ordinary bubble stops being one and FindSnapCell's loop does not change it again.
void CBubbleField::AdoptKind(CBubble* bubble, const CBubble& cell)
{
    RECT rc = bubble->m_oRect;
    double dx = bubble->m_dDX, dy = bubble->m_dDY;
    if (cell.m_bBubHitUpWall)
    {
        // The ceiling gives one of the colours but the last.
        int32_t kind = m_nFirstBonusIdx - 2 > 0 ? RandomBelow(m_nFirstBonusIdx - 2) + 1 : 1;
        if (kind < m_Store.GetSize())
            *bubble = m_Store[kind];
    }
    else
        *bubble = cell;
    bubble->SetRect(rc);
    bubble->m_dDX = dx;
    bubble->m_dDY = dy;
}

// Settles first whether the bubble touches anything, then which free cell it takes; -1, -1 means
// it flies on. The call may add a row, change a chameleon's kind and raise m_nLowestRow, so no
// reference to a cell should be held across it.
POINT CBubbleField::FindSnapCell(CBubble* bubble)
{
    const POINT none{-1, -1};
    if (!bubble || bubble->m_oRect.top >= m_nLowestBubY || m_nRows <= 0 || m_nCols <= 0)
        return none;
    POINT at = CellFromPoint(bubble->m_oRect.left, bubble->m_oRect.top);
    const POINT candidates[4] = {{at.x, at.y}, {at.x + 1, at.y}, {at.x, at.y + 1}, {at.x + 1, at.y + 1}};
    auto occupied = [&](const POINT& p) { return InGrid(p.x, p.y) && Cell(p.x, p.y).m_nPhizBubIdx > 0; };
    auto hits = [&](const POINT& p) { return occupied(p) && Cell(p.x, p.y).Collides(bubble, TRUE); };

    bool hit = hits(candidates[0]) || hits(candidates[1]);
    // A bubble resting under the last row needs a row beneath it; otherwise the two lower
    // candidates would lie off the grid.
    if ((occupied(candidates[0]) || occupied(candidates[1])) && at.y + 1 > m_nRows - 1)
        AppendRow();
    hit = hit || hits(candidates[2]) || hits(candidates[3]);
    if (!hit)
        return none;

    // The nearest free playable cell; ties go to the later one.
    double best = SNAP_REACH;
    POINT bestCell = none;
    auto consider = [&](const POINT& p) {
        if (p.y < m_nFirstRowWithBubbles || Cell(p.x, p.y).m_nPhizBubIdx != 0)
            return;
        double d = (double)SnapDistance(*bubble, p.x, p.y);
        if (d <= best)
        {
            best = d;
            bestCell = p;
        }
    };
    for (const POINT& p : candidates)
    {
        if (!InGrid(p.x, p.y))
            continue;
        const CBubble& cell = Cell(p.x, p.y);
        if (cell.m_nPhizBubIdx == 0)
            consider(p);
        else if (cell.m_nPhizBubIdx > 0 && bubble->m_nBubType == BUBTYPE_CHAMELEON)
            AdoptKind(bubble, cell);
    }
    if (bestCell.x < 0)
    {
        // Hemmed in: the free cells around the bubble's own cell, else it flies on.
        POINT around[6];
        int32_t count = GetNeighbours(at.x, at.y, around);
        for (int32_t i = 0; i < count; ++i)
            consider(around[i]);
    }
    if (bestCell.x < 0)
        return none;
    // Only the row is raised here; StepShot brings m_nLowestBubY into line through
    // UpdateLowestRow.
    if (bestCell.y > m_nLowestRow)
        m_nLowestRow = bestCell.y;
    return bestCell;
}

// m_nRows grows only after the allocations have succeeded, so callers detect a failure by
// comparing it before and after. The new row's shift is the opposite of the row above and is set
// before the rectangles, which depend on it.
void CBubbleField::AppendRow()
{
    int32_t row = m_nRows;
    m_Rows.SetSize(row + 1);
    m_RowShift.SetSize(row + 1);
    if (m_Rows.GetSize() != row + 1 || m_RowShift.GetSize() != row + 1)
        return;
    m_Rows[row].SetSize(m_nCols);
    if (m_Rows[row].GetSize() != m_nCols)
        return;
    m_nRows = row + 1;
    m_RowShift[row] = row > 0 && m_RowShift[row - 1] == 0 ? 1 : 0;
    for (int32_t c = 0; c < m_nCols; ++c)
    {
        CBubble& cell = Cell(c, row);
        cell.Clear();
        cell.SetRect(GetCellRect(row, c));
    }
}

// Works from the cell just filled and returns how many bubbles earn points, 0 when the group has
// fewer than three. The cells that burst leave the total in BurstListedCells, so the caller
// adjusts the score alone.
int32_t CBubbleField::RemoveGroup(int32_t col, int32_t row)
{
    ClearCells();
    if (!InGrid(col, row))
        return 0;
    CBubble& start = Cell(col, row);
    int32_t d = start.m_nPhizBubIdx;
    int32_t bonus = m_nFirstBonusIdx, bomb = m_nFirstBombIdx;
    if (bonus >= 2 && d >= bonus && d < bomb)
    {
        // A trace bonus counts as the colour it carries and stays a bonus.
        int32_t colour = d % bonus + 1;
        RECT rc = start.m_oRect;
        int32_t state = start.m_curBubState, type = start.m_nBubType;
        // The copy brings the colour's pictures and index. Rectangle, state and type are put back,
        // and the kept type is what grants the trace shots if the group bursts.
        start = m_Store[colour];
        start.SetRect(rc);
        start.m_curBubState = state;
        start.m_nBubType = type;
        d = colour;
    }
    if (d <= 0 || d > m_Store.GetSize() - 1)
        return 0;

    if (d == bomb)
    {
        // The bomb is listed by hand, since the blast offsets leave out its own place.
        m_Cells.Add(POINT{col, row});
        start.Clear();
        for (const POINT& off : BLAST[IsShifted(row) ? 1 : 0])
        {
            int32_t c = col + off.x, r = row + off.y;
            if (!InGrid(c, r) || r < m_nFirstRowWithBubbles)
                continue;
            const CBubble& cell = Cell(c, r);
            if (cell.m_curBubState == BUBSTATE_FIELD && cell.m_nPhizBubIdx >= 1)
                m_Cells.Add(POINT{c, r});
        }
        // With 5 bubbles hit the list holds 6: all 6 leave the total, and 5 are returned for the
        // score.
        int32_t listed = m_Cells.GetSize();
        BurstListedCells();
        PlaySound(SND_BOMB);
        return listed - 1; // the bomb itself earns nothing
    }

    // The group: every cell of the kind connected to the start, marked by the dying state while found.
    start.m_curBubState = BUBSTATE_DYING;
    m_Cells.Add(POINT{col, row});
    // The list is both result and queue: cells added inside the loop are visited later by the same
    // loop, whose bound is read again each time. Setting the dying state on adding keeps a cell
    // from being listed twice.
    for (int32_t i = 0; i < m_Cells.GetSize(); ++i)
    {
        POINT around[6];
        int32_t count = GetNeighbours(m_Cells[i].x, m_Cells[i].y, around);
        for (int32_t k = 0; k < count; ++k)
        {
            CBubble& cell = Cell(around[k].x, around[k].y);
            if (cell.m_curBubState == BUBSTATE_FIELD && cell.m_nPhizBubIdx == d)
            {
                cell.m_curBubState = BUBSTATE_DYING;
                m_Cells.Add(around[k]);
            }
        }
    }
    int32_t listed = m_Cells.GetSize();
    if (listed >= 3)
    {
        if (Cell(col, row).m_nBubType == BUBTYPE_BONUS && m_pGun)
            m_pGun->AddTraceShots(m_nShootsToTraceOff);
        BurstListedCells();
        PlaySound(SND_GROUP_POPPED);
        return listed;
    }
    CBubble& alone = Cell(col, row);
    if (bonus >= 2 && alone.m_nPhizBubIdx >= bonus && alone.m_nPhizBubIdx < bomb)
    {
        int32_t kind = alone.m_nPhizBubIdx % (bonus - 1);
        RECT rc = alone.m_oRect;
        alone = m_Store[kind > 0 ? kind : 1];
        alone.SetRect(rc);
    }
    // The group is too small, so the marks are taken back; otherwise these cells would play their
    // burst and stay out of later groups.
    for (const POINT& p : m_Cells)
        Cell(p.x, p.y).m_curBubState = BUBSTATE_FIELD;
    ClearCells();
    return 0;
}

// The dying copy is made before the cell is cleared and keeps the rectangle, so the burst plays
// where the bubble was while the cell is free at once.
void CBubbleField::BurstListedCells()
{
    for (const POINT& p : m_Cells)
    {
        CBubble& cell = Cell(p.x, p.y);
        cell.m_curBubState = BUBSTATE_DYING;
        m_DyingBubbles.Add(cell);
        cell.Clear();
    }
    m_nTotalBubbleCount -= m_Cells.GetSize();
}

// ---- Dropping, ceiling, rows, effects ----

int32_t CBubbleField::DropFloating()
{
    // Marks whatever hangs from the first playable row, then turns the rest into falling copies
    // and returns their number.
    ClearCells();
    auto anchor = [&](int32_t c, int32_t r) {
        if (!InGrid(c, r) || r < m_nFirstRowWithBubbles)
            return;
        CBubble& cell = Cell(c, r);
        if (cell.m_nPhizBubIdx > 0 &&
            (cell.m_curBubState == BUBSTATE_FIELD || cell.m_curBubState == BUBSTATE_DYING) &&
            !cell.m_bBubCantFall)
        {
            cell.m_bBubCantFall = TRUE;
            m_Cells.Add(POINT{c, r});
        }
    };
    // Bubbles in the first playable row hold by themselves; the loop after this one spreads the
    // mark from neighbour to neighbour, with m_Cells as its queue.
    for (int32_t c = 0; c < m_nCols; ++c)
        anchor(c, m_nFirstRowWithBubbles);
    for (int32_t i = 0; i < m_Cells.GetSize(); ++i)
    {
        POINT around[6];
        int32_t count = GetNeighbours(m_Cells[i].x, m_Cells[i].y, around);
        for (int32_t k = 0; k < count; ++k)
            anchor(around[k].x, around[k].y);
    }
    // All counted bubbles are anchored, so nothing falls: with a total of 12 and 12 marked the
    // difference is 0. The marks must go, or the next search would take these cells as already
    // visited.
    if (m_nTotalBubbleCount - m_Cells.GetSize() <= 0)
    {
        for (const POINT& p : m_Cells)
            Cell(p.x, p.y).m_bBubCantFall = FALSE;
        ClearCells();
        return 0;
    }
    ClearCells();
    int32_t dropped = 0;
    for (int32_t r = m_nRows - 1; r >= m_nFirstRowWithBubbles; --r)
        for (int32_t c = 0; c < m_nCols; ++c)
        {
            CBubble& cell = Cell(c, r);
            if (cell.m_nPhizBubIdx <= 0)
                continue;
            if (!cell.m_bBubCantFall)
            {
                // The copy carries no anchor mark, so CBubble::Move does not bounce it off the
                // bottom of the field.
                CBubble falling(cell);
                falling.StartFalling();
                m_FallingBubbles.Add(std::move(falling));
                cell.m_nPhizBubIdx = 0;
                ++dropped;
            }
            cell.m_bBubCantFall = FALSE;
        }
    m_nTotalBubbleCount -= dropped;
    return dropped;
}

// The speed grows after the move, so the first step uses the 0.5 of StartFalling. A bubble whose
// middle passes the rope line is cleared but keeps its rectangle; being hidden, it goes through
// the dying list without a burst and straight into particles.
void CBubbleField::UpdateFallingBubbles(CKitSurface* target)
{
    LONG ropeLine = GetRopeLine();
    m_FallingBubbles.KeepIf([&](CBubble& bubble) {
        bubble.Move(m_oFieldRect);
        bubble.m_dDY += m_dFallingAccel;
        if (bubble.m_dY > (double)(ropeLine - bubble.GetHeight() / 2))
        {
            PlaySound(SND_BUBBLE_FELL);
            bubble.Clear();
            m_DyingBubbles.Add(std::move(bubble));
            return false;
        }
        bubble.Draw(target);
        return true;
    });
}

void CBubbleField::UpdateDyingBubbles(CKitSurface* target)
{
    // A burst bubble hides itself at its last frame in CBubble::Draw and is picked up here on a
    // later pass; a fallen one arrives hidden already. Returning false takes it off the list.
    m_DyingBubbles.KeepIf([&](CBubble& bubble) {
        if (bubble.m_curBubState == BUBSTATE_HIDDEN)
        {
            SpawnParticles(bubble.m_oRect.left, bubble.m_oRect.top);
            return false;
        }
        bubble.Draw(target);
        return true;
    });
}

bool CBubbleField::ShiftRowsDown()
{
    // Each row from the first playable one moves a place down with its shift flag, so the columns
    // keep their horizontal position and only the tops change. The row opened at the top holds
    // cleared cells whose rectangles still belong to the last row; the caller must fill and place
    // them, and adjust the limits and the total.
    const int32_t rows = m_nRows;
    AppendRow();
    int32_t first = m_nFirstRowWithBubbles;
    if (m_nRows != rows + 1 || first >= m_nRows)
        return false; // out of memory: nothing moves
    // The cells of the new last row become the freed first row's, so that the shift needs no memory.
    CDynArray<CBubble> freed = std::move(m_Rows[m_nRows - 1]);
    // Goes from the bottom up, so that no row is overwritten before it has moved on.
    for (int32_t i = m_nRows - 2; i >= first; --i)
    {
        m_Rows[i + 1] = std::move(m_Rows[i]);
        m_RowShift[i + 1] = m_RowShift[i];
        for (int32_t c = 0; c < m_nCols; ++c)
            Cell(c, i + 1).SetRect(GetCellRect(i + 1, c));
    }
    m_Rows[first] = std::move(freed);
    // The opened row gets the opposite shift of the row now below it, as GetNeighbours requires.
    m_RowShift[first] = first == m_nRows - 1 ? 0 : (m_RowShift[first + 1] == 0 ? 1 : 0);
    return true;
}

// The opened row becomes hidden ceiling, so both row limits move down by one. The total stays as
// it is, because ceiling cells are not counted. The result is 1 even when no row could be moved.
int32_t CBubbleField::LowerCeiling()
{
    if (m_Store.GetSize() < 2 || m_nFirstRowWithBubbles > m_nRows || !ShiftRowsDown())
        return 1;
    for (int32_t c = 0; c < m_nCols; ++c)
        MakeCeilingCell(c, m_nFirstRowWithBubbles);
    ++m_nLowestRow;
    ++m_nFirstRowWithBubbles;
    UpdateLowestRow(TRUE);
    // The old place is kept before the branches move, since RedrawCeiling must erase them there.
    RECT oldCeiling = m_Branches.rc;
    m_Branches.rc.top += m_nRowsYOffset;
    m_Branches.rc.bottom += m_nRowsYOffset;
    if (m_pGun)
        m_pGun->InvalidateTrace();
    PlaySound(SND_CEILING_DOWN);
    RedrawCeiling(oldCeiling);
    return 1;
}

// The new row enters at the first playable place and pushes the others down. The ceiling stays, so
// m_nFirstRowWithBubbles does not change while the total grows by a full row.
int32_t CBubbleField::AddRandomRow()
{
    if (m_Store.GetSize() < 2 || m_nFirstRowWithBubbles > m_nRows || !ShiftRowsDown())
        return 1;
    int32_t row = m_nFirstRowWithBubbles;
    for (int32_t c = 0; c < m_nCols; ++c)
    {
        // Any colour, the last one included; never a special kind.
        int32_t kind = m_nFirstBonusIdx - 1 > 0 ? RandomBelow(m_nFirstBonusIdx - 1) + 1 : 1;
        CBubble& cell = Cell(c, row);
        cell = m_Store[kind];
        // The index is set by hand because a prototype takes its own from the settings, where a
        // missing one reads as -1.
        cell.m_nPhizBubIdx = kind;
        cell.SetRect(GetCellRect(row, c));
    }
    ++m_nLowestRow;
    UpdateLowestRow(TRUE);
    m_nTotalBubbleCount += m_nCols;
    if (m_pGun)
        m_pGun->InvalidateTrace();
    PlaySound(SND_NEW_ROW);
    return 1;
}

// The running counts come from the last Draw, so the number of overlays started here depends on
// the field having been drawn in between.
int32_t CBubbleField::UpdateEffects()
{
    struct SEffect
    {
        int32_t frequency, quantity, running;
        void (CBubble::*start)();
        DWORD sound;
    };
    const SEffect effects[2] = {
        {m_nFlashFrequency, m_nFlashQuantity, m_nFlashingCount, &CBubble::StartFlash, SND_FLASH},
        {m_nStarsFrequency, m_nStarsQuantity, m_nStarsCount, &CBubble::StartStars, SND_STARS},
    };
    for (const SEffect& e : effects)
    {
        // A higher frequency makes the effect rarer: 90 lets only 91 to 99 through, 9 values in
        // 100. The number is drawn even when the effect is then skipped, so each call takes at
        // least two from the game's stream.
        int32_t r = RandomBelow(100);
        if (r <= e.frequency || e.quantity - e.running < 0 || m_nCols < 2 || m_nRows < 2)
            continue;
        // The last column and the last row are never chosen; the hidden ceiling rows can be.
        for (int64_t tries = (int64_t)e.quantity - e.running + 1; tries > 0; --tries)
        {
            // With a quantity of 3 and 1 running there are 3 tries; one that lands on an empty
            // cell is spent without effect.
            int32_t col = RandomBelow(m_nCols - 1);
            int32_t row = RandomBelow(m_nRows - 1);
            CBubble& cell = Cell(col, row);
            if (cell.m_nPhizBubIdx > 0)
            {
                (cell.*e.start)();
                PlaySound(e.sound);
            }
        }
    }
    m_Particles.KeepIf([&](CParticle& particle) {
        if (particle.HasReachedWater())
            PlaySound(SND_PARTICLE_SPLASH);
        particle.Update();
        return particle.GetPhase() != PARTICLE_DONE;
    });
    return 0;
}

void CBubbleField::SpawnParticles(int32_t x, int32_t y)
{
    const RECT& rc = m_Particle.CurrentRect();
    // Centres the particle on the cell: x 100 with a 20-pixel cell and a 6-pixel particle gives
    // 100 + 10 - 3 = 107.
    int32_t px = x + GetCellWidth() / 2 - (rc.right - rc.left) / 2;
    int32_t py = y + GetCellHeight() / 2 - (rc.bottom - rc.top) / 2;
    int32_t frames = m_Particle.GetFrameCount();
    // Drawn with the frame: the numbers come from the effects' stream, never the game's.
    int32_t r = RandomBelow(100, EffectsRand);
    if (m_nParticlesQuantity <= 0)
        return;
    auto launch = [&](bool mirrored) {
        double dx = EffectsPart(m_nParticlesRandomDX) + m_dParticlesInitialDX + m_dParticlesBaseDX;
        double dy = EffectsPart(m_nParticlesRandomDY) + m_dParticlesInitialDY + m_dParticlesBaseDY;
        // The last frame is not chosen as a start: 8 frames give 0 to 6, and a single frame gives
        // 0.
        int32_t frame = EffectsPart(frames - 1);
        AddParticle(px, py, mirrored ? -dx : dx, dy, frame);
    };
    for (int32_t i = 0; i < m_nParticlesQuantity; ++i)
    {
        launch(false);
        // One draw decides for the whole spray: with 41 to 99 each particle gets a twin, otherwise
        // none does.
        if (r > 40)
            launch(true); // a mirrored twin, drawn anew
    }
}

// m_Particle is a template that is filled in and then copied into the list; place, speed, frame
// and bounds are set anew on every call. Without a gun the water rectangle is all zeros.
void CBubbleField::AddParticle(int32_t x, int32_t y, double dx, double dy, int32_t frame)
{
    RECT water = m_pGun ? m_pGun->GetWaterRect() : RECT{};
    m_Particle.SetPhase(PARTICLE_FLYING);
    m_Particle.SetWaterLine(water.top);
    m_Particle.SetLeftBound(water.left);
    m_Particle.SetRightBound(water.right);
    m_Particle.SetPosition(x, y);
    m_Particle.SetDX(dx);
    m_Particle.SetDY(dy);
    m_Particle.SetFrame(frame);
    m_Particles.Add(m_Particle);
}

// ---- Saving and loading

namespace
{
std::string RowName(const char* prefix, int32_t row)
{
    return prefix + std::to_string(row);
}

// The row comes before the column: row 3, column 5 gives 3 5. Save and ReadGrid both build their
// names here, which keeps them alike.
std::string CellName(const char* prefix, int32_t row, int32_t col)
{
    return prefix + std::to_string(row) + " " + std::to_string(col);
}
} // namespace

// Writes a head section, then one section per row and one per cell, the ceiling included; ReadGrid
// needs each of these rows and cells. Falling and dying bubbles are not written. A section that
// cannot be made is passed over, and the result is still S_OK.
HRESULT CBubbleField::Save(CIniStore* store, int32_t file) const
{
    if (!store)
        return S_OK;
    CIniSection* head = store->GetSection(store->AddSection(file, "bubble_field", SAVED_SECTION_SIZE));
    if (head)
    {
        head->SetInt("m_nTotalBubbleCount", m_nTotalBubbleCount);
        head->SetInt("m_nCols", m_nCols);
        head->SetInt("m_nRows", m_nRows);
        head->SetInt("m_nFirstRowWithBubbles", m_nFirstRowWithBubbles);
        head->SetRectLTRB("m_oFieldRect", m_oFieldRect);
        head->SetInt("m_nLowestBubY", m_nLowestBubY);
        head->SetInt("m_nShootsToTraceOff", m_nShootsToTraceOff);
        head->SetBool("m_bIsPuzzle", m_bIsPuzzle != FALSE);
    }
    for (int32_t r = 0; r < m_nRows; ++r)
    {
        CIniSection* row =
            store->GetSection(store->AddSection(file, RowName("", r).c_str(), SAVED_SECTION_SIZE));
        if (row)
            row->SetInt("offset", IsShifted(r) ? 1 : 0);
        for (int32_t c = 0; c < m_nCols; ++c)
            Cell(c, r).Save(
                store->GetSection(store->AddSection(file, CellName("", r, c).c_str(), SAVED_SECTION_SIZE)));
    }
    CIniSection* dead =
        store->GetSection(store->AddSection(file, "bubble_field_dead_bubbles", SAVED_SECTION_SIZE));
    for (int32_t i = 0; dead && i < m_Cells.GetSize(); ++i)
    {
        char value[32];
        // Here the column comes before the row, unlike in the cell names.
        std::snprintf(value, sizeof value, "%d %d", (int)m_Cells[i].x, (int)m_Cells[i].y);
        dead->SetRaw(std::to_string(i).c_str(), value);
    }
    return S_OK;
}

// The row count includes the hidden ceiling row, as Save writes it. Init with one playable row
// makes 2, the smallest grid accepted, so a saved count of 9 has 7 rows appended.
HRESULT CBubbleField::LayOutLoaded(int32_t rows, int32_t cols, const RECT& rect, const char* storeName)
{
    if (rows < 2 || rows > MAX_LOADED_ROWS || cols < 3 || cols > MAX_LOADED_COLS)
        return ERR_BAD_DATA;
    // One playable row first, the others below it: a saved grid whose empty rows reach past the bottom
    // of the rectangle (the ceiling came down often) still loads.
    const HRESULT hr = Init(rect, 1, cols, storeName);
    if (hr == E_INVALIDARG)
        return ERR_BAD_DATA; // the columns do not fit the area
    if (hr != S_OK)
        return FAILED(hr) ? hr : ERR_FAILED;
    while (m_nRows < rows)
    {
        int32_t before = m_nRows;
        AppendRow();
        if (m_nRows == before)
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Puts the lower edge of the branches at the top of the given grid row: a field top of 13, spacing
// 17 and 3 rows give 64.
void CBubbleField::HangBranches(int32_t rows)
{
    RECT& rc = m_Branches.rc;
    LONG height = rc.bottom - rc.top;
    rc.bottom = m_oFieldRect.top + rows * m_nRowsYOffset;
    rc.top = rc.bottom - height;
}

// Stops with false at the first missing section or unknown kind and leaves the grid partly filled;
// both loaders then report failure.
bool CBubbleField::ReadGrid(const CIniStore& store, const char* prefix)
{
    const int32_t kinds = m_Store.GetSize() - 1;
    for (int32_t r = 0; r < m_nRows; ++r)
    {
        const CIniSection* row = store.FindSection(RowName(prefix, r).c_str());
        if (!row)
            return false;
        // The shift is stored first because GetCellRect below depends on it.
        m_RowShift[r] = row->GetBool("offset", false) ? 1 : 0;
        for (int32_t c = 0; c < m_nCols; ++c)
        {
            const CIniSection* section = store.FindSection(CellName(prefix, r, c).c_str());
            if (!section)
                return false;
            int32_t kind = section->GetInt("m_nPhizBubIdx", 0);
            if (kind < 0 || kind > kinds)
                return false;
            CBubble& cell = Cell(c, r);
            // Three layers in this order: the kind gives the pictures, the section the saved
            // values, and the rectangle comes from the present layout, so a grid saved at another
            // position still lines up.
            cell = m_Store[kind];
            cell.Load(section);
            cell.SetRect(GetCellRect(r, c));
        }
    }
    // The rows above the first playable one are ceiling rows whatever the file says.
    for (int32_t r = 0; r < m_nFirstRowWithBubbles; ++r)
        for (int32_t c = 0; c < m_nCols; ++c)
            MakeCeilingCell(c, r);
    return true;
}

// Rebuilds the counts from the cells instead of taking them from the head section. An empty row
// ends the run: with rows 1, 2 and 4 occupied the lowest is 2. UpdateLowestRow is therefore told
// not to recount, as it would find row 4.
void CBubbleField::FinishLoad()
{
    m_nTotalBubbleCount = 0;
    for (int32_t r = m_nFirstRowWithBubbles; r < m_nRows; ++r)
        for (int32_t c = 0; c < m_nCols; ++c)
            if (Cell(c, r).m_nPhizBubIdx > 0)
                ++m_nTotalBubbleCount;
    // The lowest row ends the unbroken run of rows with bubbles under the ceiling.
    m_nLowestRow = m_nFirstRowWithBubbles;
    for (int32_t r = m_nFirstRowWithBubbles; r < m_nRows; ++r)
    {
        bool holds = false;
        for (int32_t c = 0; c < m_nCols && !holds; ++c)
            holds = Cell(c, r).m_nPhizBubIdx != 0;
        if (!holds)
            break;
        m_nLowestRow = r;
    }
    UpdateLowestRow(FALSE);
    RenderBackground();
}

// ERR_BAD_DATA stands for faults of the saved data, while other codes pass through from the
// layout. Some fields are set before the later checks, so a failed load leaves the field changed.
HRESULT CBubbleField::Load(const CIniStore* store, const RECT& rect, const char* storeName)
{
    const CIniSection* head = store ? store->FindSection("bubble_field") : nullptr;
    if (!head)
        return ERR_BAD_DATA;
    m_nShootsToTraceOff = head->GetInt("m_nShootsToTraceOff", 3);
    const int32_t cols = head->GetInt("m_nCols", 0);
    const int32_t rows = head->GetInt("m_nRows", 0);
    m_bIsPuzzle = head->GetBool("m_bIsPuzzle", false) ? TRUE : FALSE;
    const int32_t first = head->GetInt("m_nFirstRowWithBubbles", 0);
    // A store the layout does not have is the file's fault; pictures that do not load are not.
    if (storeName && *storeName && !IsStoreSection(g_GuiSettings.FindSection(storeName)))
        return ERR_BAD_DATA;
    const HRESULT hr = LayOutLoaded(rows, cols, rect, storeName);
    if (hr != S_OK)
        return hr;
    if (first < 1 || first >= rows)
        return ERR_BAD_DATA;
    // Must follow LayOutLoaded, whose Init sets the first row back to 1.
    m_nFirstRowWithBubbles = first;
    HangBranches(first);
    if (!ReadGrid(*store, ""))
        return ERR_BAD_DATA;
    FinishLoad();
    return S_OK;
}

// Reads the same grid format as Load, but from the layout settings and with the level's name in
// front of each section name. A level starts with one ceiling row, and m_bIsPuzzle is left as it
// was. Failures of every sort come back as ERR_FAILED.
HRESULT CBubbleField::LoadLevel(const char* level, const RECT& rect, const char* storeName)
{
    if (!level)
        return ERR_FAILED;
    const std::string name = level;
    const CIniSection* head = g_GuiSettings.FindSection((name + "_bubble_field").c_str());
    if (!head)
        return ERR_FAILED;
    m_nShootsToTraceOff = 3;
    if (LayOutLoaded(head->GetInt("m_nRows", 0), head->GetInt("m_nCols", 0), rect, storeName) != S_OK)
        return ERR_FAILED;
    m_nFirstRowWithBubbles = 1;
    HangBranches(1);
    if (!ReadGrid(g_GuiSettings, (name + " ").c_str()))
        return ERR_FAILED;
    FinishLoad();
    return S_OK;
}
