// The new-game menu: start, a difficulty button that cycles easy, medium, hard and a mode button that
// swaps classic and puzzle, and back. Of each group only the chosen button is shown; the menu state file
// brings the last choice back.
#pragma once

#include "controls/CPopupWnd.h"

constexpr int32_t IDC_NEWGAME_START = 12001;
constexpr int32_t IDC_NEWGAME_BACK = 12002;
constexpr int32_t IDC_NEWGAME_EASY = 12003;
constexpr int32_t IDC_NEWGAME_MEDIUM = 12004;
constexpr int32_t IDC_NEWGAME_HARD = 12005;
constexpr int32_t IDC_NEWGAME_CLASSIC = 12006;
constexpr int32_t IDC_NEWGAME_PUZZLE = 12007;

class CNewGameMenu : public CPopupWnd
{
public:
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // A click presses the button again without a sound; the end of a pressed animation moves a choice
    // button on to the next choice, and any other button sends its command. Always 0.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

private:
    // The button hands the choice on to the next one of its group.
    void PassChoice(CPopupButton* pFrom, int32_t nextId);
};
