#include "game/FieldFile.h"

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"

#include <cstdio>
#include <string>

namespace
{
constexpr int32_t SECTION_SIZE = 1024;

// Where the rows and cells of a grid are read from: a store, and the names of the row and cell
// sections before their numbers.
struct SGridSource
{
    const CIniStore* store;
    std::string prefix; // "" in a saved game, "<level> " in a layout
};

std::string RowName(const std::string& prefix, int32_t row)
{
    return prefix + std::to_string(row);
}

std::string CellName(const std::string& prefix, int32_t row, int32_t col)
{
    return prefix + std::to_string(row) + " " + std::to_string(col);
}

// The branches of the ceiling hang with their bottom at the field's top plus rows row steps.
void PlaceBranches(CBubbleField& field, int32_t rows)
{
    RECT& rc = field.m_Branches.rc;
    LONG height = rc.bottom - rc.top;
    rc.bottom = field.m_oFieldRect.top + rows * field.m_nRowsYOffset;
    rc.top = rc.bottom - height;
}

void MakeCeiling(CBubbleField& field, int32_t col, int32_t row)
{
    CBubble& cell = field.Cell(col, row);
    cell = field.m_Store[1];
    cell.m_nPhizBubIdx = 1;
    cell.SetRect(field.GetCellRect(row, col));
    cell.m_bBubHitUpWall = TRUE;
    cell.m_curBubState = BUBSTATE_HIDDEN;
}

// Lays out a grid of the given size: false for sizes out of range or a layout that fails. The rows
// beyond the first playable one are added below it, so that a saved grid whose empty rows reach past
// the bottom of the rectangle (the ceiling came down often) still loads.
bool LayOut(CBubbleField& field, int32_t rows, int32_t cols, const RECT& rect, const char* storeName)
{
    if (rows < 2 || rows > FIELD_FILE_MAX_ROWS || cols < 3 || cols > FIELD_FILE_MAX_COLS)
        return false;
    if (field.Init(rect, 1, cols, storeName) != S_OK)
        return false;
    while (field.m_nRows < rows)
    {
        int32_t before = field.m_nRows;
        field.AppendRow();
        if (field.m_nRows == before)
            return false;
    }
    return true;
}

// Reads every row and cell section over the laid-out grid: false when one is missing or names a kind
// outside the store. The rows above the first playable row stay ceiling rows whatever the file says.
bool ReadGrid(CBubbleField& field, const SGridSource& source)
{
    const int32_t kinds = field.m_Store.GetSize() - 1;
    for (int32_t r = 0; r < field.m_nRows; ++r)
    {
        const CIniSection* row = source.store->FindSection(RowName(source.prefix, r).c_str());
        if (!row)
            return false;
        field.m_RowShift[r] = row->GetBool("offset", false) ? 1 : 0;
        for (int32_t c = 0; c < field.m_nCols; ++c)
        {
            const CIniSection* cell = source.store->FindSection(CellName(source.prefix, r, c).c_str());
            if (!cell)
                return false;
            int32_t kind = cell->GetInt("m_nPhizBubIdx", 0);
            if (kind < 0 || kind > kinds)
                return false;
            CBubble& bubble = field.Cell(c, r);
            bubble = field.m_Store[kind];
            bubble.Load(cell);
            bubble.SetRect(field.GetCellRect(r, c));
        }
    }
    for (int32_t r = 0; r < field.m_nFirstRowWithBubbles; ++r)
        for (int32_t c = 0; c < field.m_nCols; ++c)
            MakeCeiling(field, c, r);
    return true;
}

// What every load does after the grid: the total from the occupied playable cells, the lowest row from
// the unbroken run of rows with bubbles below the ceiling, and the background.
void FinishLoad(CBubbleField& field)
{
    field.m_nTotalBubbleCount = 0;
    for (int32_t r = field.m_nFirstRowWithBubbles; r < field.m_nRows; ++r)
        for (int32_t c = 0; c < field.m_nCols; ++c)
            if (field.Cell(c, r).m_nPhizBubIdx > 0)
                ++field.m_nTotalBubbleCount;
    int32_t lowest = field.m_nFirstRowWithBubbles;
    for (int32_t r = field.m_nFirstRowWithBubbles; r < field.m_nRows; ++r)
    {
        bool holds = false;
        for (int32_t c = 0; c < field.m_nCols && !holds; ++c)
            holds = field.Cell(c, r).m_nPhizBubIdx != 0;
        if (!holds)
            break;
        lowest = r;
    }
    field.m_nLowestRow = lowest;
    field.m_nLowestBubY = field.m_oFieldRect.top + lowest * field.m_nRowsYOffset + field.GetCellHeight();
    field.RenderBackground();
}
} // namespace

HRESULT SaveField(const CBubbleField& field, CIniStore* store, int32_t file)
{
    if (!store)
        return S_OK;
    CIniSection* head = store->GetSection(store->AddSection(file, "bubble_field", SECTION_SIZE));
    if (head)
    {
        head->SetInt("m_nTotalBubbleCount", field.m_nTotalBubbleCount);
        head->SetInt("m_nCols", field.m_nCols);
        head->SetInt("m_nRows", field.m_nRows);
        head->SetInt("m_nFirstRowWithBubbles", field.m_nFirstRowWithBubbles);
        head->SetRectLTRB("m_oFieldRect", field.m_oFieldRect);
        head->SetInt("m_nLowestBubY", field.m_nLowestBubY);
        head->SetInt("m_nShootsToTraceOff", field.m_nShootsToTraceOff);
        head->SetBool("m_bIsPuzzle", field.m_bIsPuzzle != FALSE);
    }
    for (int32_t r = 0; r < field.m_nRows; ++r)
    {
        CIniSection* row = store->GetSection(store->AddSection(file, RowName("", r).c_str(), SECTION_SIZE));
        if (row)
            row->SetInt("offset", field.m_RowShift[r] ? 1 : 0);
        for (int32_t c = 0; c < field.m_nCols; ++c)
            field.Cell(c, r).Save(
                store->GetSection(store->AddSection(file, CellName("", r, c).c_str(), SECTION_SIZE)));
    }
    CIniSection* dead = store->GetSection(store->AddSection(file, "bubble_field_dead_bubbles", SECTION_SIZE));
    for (int32_t i = 0; dead && i < field.m_Cells.GetSize(); ++i)
    {
        char value[32];
        std::snprintf(value, sizeof value, "%d %d", (int)field.m_Cells[i].x, (int)field.m_Cells[i].y);
        dead->SetRaw(std::to_string(i).c_str(), value);
    }
    return S_OK;
}

HRESULT LoadField(CBubbleField& field, const CIniStore* store, const RECT& rect, const char* storeName)
{
    const CIniSection* head = store ? store->FindSection("bubble_field") : nullptr;
    if (!head)
        return ERR_FAILED;
    const int32_t traceOff = head->GetInt("m_nShootsToTraceOff", 3);
    const int32_t cols = head->GetInt("m_nCols", 0);
    const int32_t rows = head->GetInt("m_nRows", 0);
    const BOOL puzzle = head->GetBool("m_bIsPuzzle", false) ? TRUE : FALSE;
    const int32_t first = head->GetInt("m_nFirstRowWithBubbles", 0);
    field.m_nShootsToTraceOff = traceOff;
    field.m_bIsPuzzle = puzzle;
    if (!LayOut(field, rows, cols, rect, storeName) || first < 1 || first >= rows)
        return ERR_FAILED;
    field.m_nFirstRowWithBubbles = first;
    PlaceBranches(field, first);
    if (!ReadGrid(field, SGridSource{store, ""}))
        return ERR_FAILED;
    FinishLoad(field);
    return S_OK;
}

HRESULT LoadFieldLevel(CBubbleField& field, const char* level, const RECT& rect, const char* storeName)
{
    if (!level)
        return ERR_FAILED;
    const std::string name = level;
    const CIniSection* head = g_GuiSettings.FindSection((name + "_bubble_field").c_str());
    if (!head)
        return ERR_FAILED;
    field.m_nShootsToTraceOff = 3;
    if (!LayOut(field, head->GetInt("m_nRows", 0), head->GetInt("m_nCols", 0), rect, storeName))
        return ERR_FAILED;
    field.m_nFirstRowWithBubbles = 1;
    PlaceBranches(field, 1);
    if (!ReadGrid(field, SGridSource{&g_GuiSettings, name + " "}))
        return ERR_FAILED;
    FinishLoad(field);
    return S_OK;
}
