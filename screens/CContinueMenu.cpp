/*
 * Builds a popup of three buttons through BuildMenu, pairing each layout section with a control id
 * and a command; acting on those commands is left to code outside this class.
 */
#include "screens/CContinueMenu.h"

#include "core/app/StateFiles.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CContinueMenu::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(this, id, prc, pParent, style, {MENU_CONTINUE, "continue_wnd", 0, true},
              {
                  {"continue_continue_btn", IDC_CONTINUE_CONTINUE, CMD_CONTINUE_CONTINUE, TRUE, TRUE},
                  {"continue_menu_btn", IDC_CONTINUE_MENU, CMD_CONTINUE_MENU, TRUE, TRUE},
                  {"continue_back_btn", IDC_CONTINUE_BACK, CMD_CONTINUE_BACK, TRUE, TRUE},
              });
    return S_OK;
}
