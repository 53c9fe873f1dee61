// The screen after a lost game: play again or main menu.
#pragma once

#include "screens/CResultWnd.h"

constexpr int32_t IDC_YOULOSE_PLAYAGAIN = 17001;
constexpr int32_t IDC_YOULOSE_MAINMENU = 17002;

class CYouLoseWnd : public CResultWnd
{
public:
    CYouLoseWnd() : CResultWnd("you_lose_sound") {}
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
};
