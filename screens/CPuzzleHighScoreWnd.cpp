#include "screens/CPuzzleHighScoreWnd.h"

#include "screens/ScreenIds.h"

HRESULT CPuzzleHighScoreWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    return CreateScreen(id, prc, pParent, style,
                        {u"hs_puzzle", "hs_puzzle_wnd", "hs_puzzle_", IDC_HS_PUZZLE_ROW1, CMD_HS_PUZZLE_ROW,
                         IDC_HS_PUZZLE_BACK, CMD_HS_PUZZLE_BACK});
}
