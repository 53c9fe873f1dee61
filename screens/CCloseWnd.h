// The small popup with the close button that stays above every screen for the whole run; its command
// ends the game. It loads no background or decorations of its own.
#pragma once

#include "controls/CPopupWnd.h"

constexpr int32_t IDC_CLOSE = 19001;

class CCloseWnd : public CPopupWnd
{
public:
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // Only "ButtonsShowDelayTicks" and "BetweenButtonsTicks".
    void LoadSettings(const char* sectionName) override;
};
