// The screen after a won game: no buttons; it closes by time ("showTimeInTicks") or by a tap
// ("closeOnTap") with CMD_YOUWIN_CLOSE. The manager reads and writes its score.
#pragma once

#include "screens/CResultWnd.h"

class CYouWinWnd : public CResultWnd
{
public:
    CYouWinWnd() : CResultWnd("you_win_sound") {}
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
};
