/*
 * Opens the puzzle high-score screen by handing the shared CreateScreen the puzzle table's own
 * ids, section, key prefix and commands.
 */
#include "screens/CPuzzleHighScoreWnd.h"

#include "core/app/StateFiles.h"
#include "screens/ScreenIds.h"

HRESULT CPuzzleHighScoreWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    return CreateScreen(id, prc, pParent, style,
                        {MENU_HS_PUZZLE, "hs_puzzle_wnd", "hs_puzzle_", IDC_HS_PUZZLE_ROW1, CMD_HS_PUZZLE_ROW,
                         IDC_HS_PUZZLE_BACK, CMD_HS_PUZZLE_BACK});
}
