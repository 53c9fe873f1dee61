/*
 * Builds the lost-game screen with its two buttons, then starts its jingle.
 */
#include "screens/CYouLoseWnd.h"

#include "core/app/StateFiles.h"
#include "core/sound/CSoundManager.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CYouLoseWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    // The closing true in the spec makes BuildMenu load the menu's state after both buttons are
    // added.
    BuildMenu(this, id, prc, pParent, style, {MENU_YOU_LOSE, "youlose_wnd", 0, true},
              {
                  {"youlose_playagain_btn", IDC_YOULOSE_PLAYAGAIN, CMD_YOULOSE_PLAYAGAIN, TRUE, TRUE},
                  {"youlose_mainmenu_btn", IDC_YOULOSE_MAINMENU, CMD_YOULOSE_MAINMENU, TRUE, TRUE},
              });
    PlayJingle(SND_YOU_LOSE);
    return S_OK;
}
