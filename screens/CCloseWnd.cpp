/*
 * Sets up a popup with a single close button and reads its two timing values from the layout.
 * LoadSettings does not call the base version, and a missing section or key gives 0 for either
 * delay.
 */
#include "screens/CCloseWnd.h"

#include "core/app/StateFiles.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CCloseWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(this, id, prc, pParent, style, {MENU_CLOSE, "close_wnd", 0, true},
              {{"close_wnd_close_btn", IDC_CLOSE, CMD_CLOSE, TRUE, TRUE}});
    return S_OK;
}

void CCloseWnd::LoadSettings(const char* sectionName)
{
    const CIniSection* pSection = g_GuiSettings.FindSection(sectionName);
    m_nButtonsShowDelay = pSection != nullptr ? pSection->GetInt("ButtonsShowDelayTicks", 0) : 0;
    m_nBetweenButtons = pSection != nullptr ? pSection->GetInt("BetweenButtonsTicks", 0) : 0;
}
