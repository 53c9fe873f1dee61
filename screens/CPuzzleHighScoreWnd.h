// The puzzle high-score screen: the classic screen with the names of the puzzle table.
#pragma once

#include "screens/CHighScoreWnd.h"

class CPuzzleHighScoreWnd : public CHighScoreWnd
{
public:
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
};
