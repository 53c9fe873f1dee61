/*
 * Sets up the won-game screen, which has no buttons and so gets a close command.
 */
#include "screens/CYouWinWnd.h"

#include "core/app/StateFiles.h"
#include "core/sound/CSoundManager.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CYouWinWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    // With false, BuildMenu skips LoadState.
    BuildMenu(this, id, prc, pParent, style, {MENU_YOU_WIN, "youwin_wnd", 0, false}, {});
    SetCloseCommand(CMD_YOUWIN_CLOSE);
    PlayJingle(SND_YOU_WIN);
    return S_OK;
}
