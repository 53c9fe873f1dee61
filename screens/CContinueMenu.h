// The menu offered after the intro when a finished saved game exists: continue it, go to the main menu,
// or end the game.
#pragma once

#include "controls/CPopupWnd.h"

constexpr int32_t IDC_CONTINUE_CONTINUE = 16001;
constexpr int32_t IDC_CONTINUE_MENU = 16002;
constexpr int32_t IDC_CONTINUE_BACK = 16003;

class CContinueMenu : public CPopupWnd
{
public:
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
};
