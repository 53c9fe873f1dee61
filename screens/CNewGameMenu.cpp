/*
 * Builds the new-game menu and runs it in two steps. A click only sets the button pressed; the
 * action waits for the message that the pressed animation has ended. A difficulty or mode button
 * then passes its visibility to the next in its group, while start and back send their commands.
 */
#include "screens/CNewGameMenu.h"

#include "core/app/StateFiles.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

HRESULT CNewGameMenu::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    // Within each group the two flags are TRUE for a single button, so easy and classic are the
    // starting choices.
    BuildMenu(this, id, prc, pParent, style, {MENU_NEW_GAME, "newgame_wnd", BS_DEFERRED_CLICK, true},
              {
                  {"newgame_startgame_btn", IDC_NEWGAME_START, CMD_NEWGAME_START, TRUE, TRUE},
                  {"newgame_diff_easy_btn", IDC_NEWGAME_EASY, CMD_NEWGAME_EASY, TRUE, TRUE},
                  {"newgame_diff_medium_btn", IDC_NEWGAME_MEDIUM, CMD_NEWGAME_MEDIUM, FALSE, FALSE},
                  {"newgame_diff_hard_btn", IDC_NEWGAME_HARD, CMD_NEWGAME_HARD, FALSE, FALSE},
                  {"newgame_gamemode_classic_btn", IDC_NEWGAME_CLASSIC, CMD_NEWGAME_CLASSIC, TRUE, TRUE},
                  {"newgame_gamemode_puzzle_btn", IDC_NEWGAME_PUZZLE, CMD_NEWGAME_PUZZLE, FALSE, FALSE},
                  {"newgame_back_btn", IDC_NEWGAME_BACK, CMD_NEWGAME_BACK, TRUE, TRUE},
              });
    return S_OK;
}

void CNewGameMenu::PassChoice(CPopupButton* pFrom, int32_t nextId)
{
    // The two flags change together so that a group does not show two choices at once.
    pFrom->m_bWantVisible = FALSE;
    if (CPopupButton* pNext = FindButton(nextId))
        pNext->m_bWantVisible = TRUE;
}

DWORD CNewGameMenu::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (msg == MSG_CLICKED)
    {
        if (CPopupButton* pButton = FindButton((int32_t)extra))
            pButton->SetButtonState(BST_PRESSED, TRUE);
    }
    else if (msg == MSG_ANIM_DONE && (value & 0xFFFF) == BST_PRESSED)
    {
        // The low 16 bits of the value hold the state whose animation ended, and extra holds the
        // button's id. An id without a button is swallowed.
        CPopupButton* pButton = FindButton((int32_t)extra);
        if (pButton == nullptr)
            return MR_HANDLED;
        // From easy, three presses go to medium, hard and back to easy; the mode returns after
        // two.
        switch (pButton->m_nButtonId)
        {
        case IDC_NEWGAME_EASY:
            PassChoice(pButton, IDC_NEWGAME_MEDIUM);
            break;
        case IDC_NEWGAME_MEDIUM:
            PassChoice(pButton, IDC_NEWGAME_HARD);
            break;
        case IDC_NEWGAME_HARD:
            PassChoice(pButton, IDC_NEWGAME_EASY);
            break;
        case IDC_NEWGAME_CLASSIC:
            PassChoice(pButton, IDC_NEWGAME_PUZZLE);
            break;
        case IDC_NEWGAME_PUZZLE:
            PassChoice(pButton, IDC_NEWGAME_CLASSIC);
            break;
        default:
            Notify((DWORD)pButton->m_nCommand, 0, 0);
            break;
        }
    }
    // Messages not dealt with above end here too; nothing is passed on to the base class.
    return MR_HANDLED;
}
