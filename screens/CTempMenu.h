// The in-game menu, opened over the hidden game: play again, options, main menu and back. Play again and
// main menu end the current game, so they first ask in a confirmation box. The menu also carries the
// game's type, level section, puzzle set and level while the game is restarted.
#pragma once

#include "controls/CMessageBox.h"
#include "screens/CGamePopup.h"

constexpr int32_t IDC_TEMPMENU_MAINMENU = 20001;
constexpr int32_t IDC_TEMPMENU_PLAYAGAIN = 20002;
constexpr int32_t IDC_TEMPMENU_OPTIONS = 20003;
constexpr int32_t IDC_TEMPMENU_BACK = 20005;

// The question of the confirmation box (each line break is a backslash and an n), its style and its
// unused spare value.
extern const WCHAR CONFIRM_TEXT[];
constexpr DWORD CONFIRM_STYLE = 0x2030200;
constexpr DWORD CONFIRM_SPARE = 150;

class CTempMenu : public CGamePopup
{
public:
    CTempMenu() = default;
    // Deletes a confirmation box that is still open.
    ~CTempMenu() override;

    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The end of the pressed animation of play again or main menu opens the confirmation box; its OK sends
    // that button's command and its Cancel brings the button back. Everything else as every popup.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    CMessageBox* m_pConfirmBox = nullptr;
    CPopupButton* m_pPendingButton = nullptr;

private:
    DWORD OnBoxResult(CWindow* pBox, MSGPARAM result);
};
