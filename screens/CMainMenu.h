// The main menu: new game, options, high scores, instructions and back (which ends the game).
#pragma once

#include "controls/CPopupWnd.h"

constexpr int32_t IDC_MAINMENU_NEWGAME = 11001;
constexpr int32_t IDC_MAINMENU_OPTIONS = 11002;
constexpr int32_t IDC_MAINMENU_HIGHSCORES = 11003;
constexpr int32_t IDC_MAINMENU_INSTRUCTIONS = 11004;
constexpr int32_t IDC_MAINMENU_BACK = 11005;

class CMainMenu : public CPopupWnd
{
public:
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
};
