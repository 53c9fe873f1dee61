// The play field: the bubble store, the grid of rows (every other row shifted sideways) under hidden
// ceiling rows, the dying and falling bubbles, the splash particles, and the decor around the grid,
// composed with the background into one surface.
#pragma once

#include "core/base/CDynArray.h"
#include "core/graphics/CGameSurface.h"
#include "core/graphics/CSprite.h"
#include "game/CBubble.h"
#include "game/CParticle.h"
#include "platform/Types.h"

class CGunLink;
class CIniSection;
class CIniStore;

class CBubbleField
{
public:
    // A decor picture: image, mask and where it stands.
    struct SDecor
    {
        CSprite image;
        CSprite mask;
        RECT rc = {};
    };

    // The store section the game uses when it names none.
    static constexpr const char* DEFAULT_STORE = "BubblesStdStore";
    static constexpr int32_t NO_INDEX = -1;
    // Largest grid a saved game or a puzzle layout may ask for.
    static constexpr int32_t MAX_LOADED_COLS = 64;
    static constexpr int32_t MAX_LOADED_ROWS = 512;

    int32_t m_nFirstBonusIdx = NO_INDEX; // B: the first trace bonus kind
    int32_t m_nFirstBombIdx = NO_INDEX;
    int32_t m_nFirstChameleonIdx = NO_INDEX;
    CDynArray<CBubble> m_Store; // element 0 stands for no kind; the kinds are 1..bubCount
    CDynArray<CBubble> m_FallingBubbles;
    CDynArray<CBubble> m_DyingBubbles;
    SDecor m_LeftTree;
    SDecor m_LeftBranches;
    SDecor m_RightTree;
    SDecor m_RightBranches;
    SDecor m_Rope;
    SDecor m_Branches; // the ceiling
    CGameSurface* m_pBackground = nullptr;
    CGameSurface* m_pBackdrop = nullptr; // the background without the ceiling, kept for its drops
    CGunLink* m_pGun = nullptr;
    RECT m_rcCell = {};
    int32_t m_nRowsXOffset = 0;
    int32_t m_nRowsYOffset = 0;
    int32_t m_nTotalBubbleCount = 0; // occupied playable cells
    int32_t m_nCols = 0;
    int32_t m_nRows = 0; // ceiling rows included
    CDynArray<CDynArray<CBubble>> m_Rows;
    int32_t m_nFirstRowWithBubbles = 0;
    int32_t m_nLowestRow = 0;
    CDynArray<int32_t> m_RowShift; // 1: the row stands m_nRowsXOffset further right
    RECT m_oFieldRect = {};
    int32_t m_nLowestBubY = 0; // bottom edge of the lowest row
    CParticle m_Particle;
    CDynArray<CParticle> m_Particles;
    CDynArray<POINT> m_Cells; // work list of the searches: (column, row)
    int32_t m_nFlashingCount = 0;
    int32_t m_nFlashFrequency = 100;
    int32_t m_nFlashQuantity = 0;
    int32_t m_nStarsCount = 0;
    int32_t m_nStarsQuantity = 0;
    int32_t m_nStarsFrequency = 100;
    int32_t m_nParticlesQuantity = 0;
    double m_dParticlesInitialDX = 0;
    double m_dParticlesInitialDY = 0;
    int32_t m_nParticlesRandomDX = 0;
    int32_t m_nParticlesRandomDY = 0;
    double m_dParticlesBaseDX = 0;
    double m_dParticlesBaseDY = 0;
    double m_dFallingAccel = 0;
    int32_t m_nScorePerDeadClassic = 0;
    int32_t m_nScorePerFallingClassic = 0;
    int32_t m_nScorePerDeadPuzzle = 0;
    int32_t m_nScorePerFallingPuzzle = 0;
    int32_t m_nShootsToTraceOff = 3;
    CBubble m_Scratch; // the shot's sub-steps
    BOOL m_bIsPuzzle = FALSE;

    CBubbleField();
    virtual ~CBubbleField();
    CBubbleField(const CBubbleField&) = delete;
    CBubbleField& operator=(const CBubbleField&) = delete;

    void SetGun(CGunLink* gun) { m_pGun = gun; }
    // Loads the store (null or empty name: DEFAULT_STORE) and the decor of "main_wnd" and lays out rows
    // playable rows and cols columns under one ceiling row, centred in the rectangle. E_INVALIDARG for
    // rows < 1 or cols < 3 or a grid that does not fit; ERR_FAILED when the decor or the cell size cannot
    // be loaded; E_OUTOFMEMORY when a picture or the grid cannot be made for lack of memory; else the
    // particle prototype's result.
    HRESULT Init(const RECT& rect, int32_t rows, int32_t cols, const char* storeName);
    // E_INVALIDARG for a section that is no store or names a kind it lacks; E_OUTOFMEMORY when the store
    // or a kind's pictures cannot be made for lack of memory (the other kinds still load).
    HRESULT LoadStore(const CIniSection* section);
    // A section with a positive "bubCount".
    static bool IsStoreSection(const CIniSection* section);
    // Null or empty name: "main_wnd".
    HRESULT LoadDecor(const char* sectionName);

    // Cell geometry. GetCellPos gives the corner stored in the cell, (0, 0) outside the grid.
    RECT GetCellRect(int32_t row, int32_t col) const;
    POINT GetCellPos(int32_t col, int32_t row) const;
    // The cell (col, row) whose area holds the point, clamped into the grid.
    POINT CellFromPoint(int32_t x, int32_t y) const;
    // Recounts the lowest row (when asked) and sets m_nLowestBubY from it.
    void UpdateLowestRow(BOOL recount);
    // The neighbours of a cell in search order, inside the grid and in playable rows; returns the count.
    int32_t GetNeighbours(int32_t col, int32_t row, POINT out[6]) const;

    void RenderBackground();
    // The ceiling's old place in the background given back from the backdrop, the ceiling drawn at its
    // new place; the whole background made again when there is no backdrop.
    void RedrawCeiling(const RECT& old);
    // Background, grid, then the dying and the falling bubbles (which move and finish here).
    void Draw(CKitSurface* target);
    void DrawParticles(CKitSurface* target);

    // One tick of a flying shot: 1 when it came to rest in the grid, else 0.
    int32_t StepShot(CBubble* shot);
    // Where a moving bubble comes to rest: (-1, -1) while it touches nothing or finds no free cell.
    POINT FindSnapCell(CBubble* bubble);
    // A row of empty cells at the bottom, with the shift flag opposite to the row above it.
    void AppendRow();
    // Bursts what the bubble just placed at the cell sets off; the number of bubbles that earn points.
    int32_t RemoveGroup(int32_t col, int32_t row);

    // Drops every bubble that no longer hangs from the ceiling; their number.
    int32_t DropFloating();
    void UpdateFallingBubbles(CKitSurface* target);
    void UpdateDyingBubbles(CKitSurface* target);
    int32_t LowerCeiling();
    int32_t AddRandomRow();
    int32_t UpdateEffects();
    void SpawnParticles(int32_t x, int32_t y);

    // Adds the field's sections of a saved game to the file of the store: "bubble_field", each row with
    // its cells, and "bubble_field_dead_bubbles". 0.
    HRESULT Save(CIniStore* store, int32_t file) const;
    // Rebuilds the field from a saved game, laid out in the rectangle with the named store: ERR_BAD_DATA
    // when the saved sections are at fault (a section missing, a size, the first row or a kind out of
    // range, a store the layout lacks, columns that do not fit the rectangle); E_OUTOFMEMORY for lack of
    // memory; another failure when the layout's pictures do not load; else 0. The total is counted from
    // the grid.
    HRESULT Load(const CIniStore* store, const RECT& rect, const char* storeName);
    // The starting grid of a puzzle level from the layout settings: ERR_FAILED as for Load; else 0.
    // The puzzle flag is left alone.
    HRESULT LoadLevel(const char* level, const RECT& rect, const char* storeName);

    void SetShootsToTraceOff(int32_t n) { m_nShootsToTraceOff = n; }
    int32_t GetShootsToTraceOff() const { return m_nShootsToTraceOff; }
    // The line the lowest bubbles must not reach: the rope's top.
    int32_t GetRopeLine() const { return m_Rope.rc.top; }
    int32_t GetCellWidth() const { return m_rcCell.right - m_rcCell.left; }
    int32_t GetCellHeight() const { return m_rcCell.bottom - m_rcCell.top; }
    bool InGrid(int32_t col, int32_t row) const
    {
        return col >= 0 && col < m_nCols && row >= 0 && row < m_nRows;
    }
    CBubble& Cell(int32_t col, int32_t row) { return m_Rows[row][col]; }
    const CBubble& Cell(int32_t col, int32_t row) const { return m_Rows[row][col]; }

private:
    bool IsShifted(int32_t row) const;
    void ClearCells();
    // A cell of the row becomes a hidden ceiling bubble.
    void MakeCeilingCell(int32_t col, int32_t row);
    // One more row at the bottom; the playable rows move down one row; the freed first playable row gets
    // its shift flag and still has to be filled. False when there is no memory for the row: nothing moved.
    bool ShiftRowsDown();
    // The cells of the group list burst: dying copies, cleared cells, a lower total.
    void BurstListedCells();
    // The square distance from a bubble's corner to a cell's stored corner.
    int64_t SnapDistance(const CBubble& bubble, int32_t col, int32_t row) const;
    // A chameleon takes the kind of the cell it touches (a colour for the ceiling), keeping its place.
    void AdoptKind(CBubble* bubble, const CBubble& cell);
    void AddParticle(int32_t x, int32_t y, double dx, double dy, int32_t frame);
    // Lays out a loaded grid of the given size: ERR_BAD_DATA for sizes out of range or columns that do
    // not fit, E_OUTOFMEMORY, or another failure of Init.
    HRESULT LayOutLoaded(int32_t rows, int32_t cols, const RECT& rect, const char* storeName);
    // Reads every row and cell section (names after the prefix) over the laid-out grid: false when one
    // is missing or names a kind outside the store.
    bool ReadGrid(const CIniStore& store, const char* prefix);
    // The branches of the ceiling hang with their bottom the given rows below the field's top.
    void HangBranches(int32_t rows);
    // The total, the lowest row and the background after a load.
    void FinishLoad();
    void PlaySound(DWORD id);
};
