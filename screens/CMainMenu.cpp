/*
 * Hands BuildMenu the five main-menu buttons in one table, each row tying a settings section to a
 * control id and the command it stands for; Create then returns S_OK without looking at how the
 * building went.
 */
#include "screens/CMainMenu.h"

#include "core/app/StateFiles.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CMainMenu::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(
        this, id, prc, pParent, style, {MENU_MAIN, "mainmenu_wnd", 0, true},
        {
            {"mainmenu_newgame_btn", IDC_MAINMENU_NEWGAME, CMD_MAINMENU_NEWGAME, TRUE, TRUE},
            {"mainmenu_options_btn", IDC_MAINMENU_OPTIONS, CMD_MAINMENU_OPTIONS, TRUE, TRUE},
            {"mainmenu_highscored_btn", IDC_MAINMENU_HIGHSCORES, CMD_MAINMENU_HIGHSCORES, TRUE, TRUE},
            {"mainmenu_instructions_btn", IDC_MAINMENU_INSTRUCTIONS, CMD_MAINMENU_INSTRUCTIONS, TRUE, TRUE},
            {"mainmenu_back_btn", IDC_MAINMENU_BACK, CMD_MAINMENU_BACK, TRUE, TRUE},
        });
    return S_OK;
}
