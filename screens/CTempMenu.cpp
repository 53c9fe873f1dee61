/*
 * Builds the in-game menu and puts a question between two of its buttons and their commands. When
 * the pressed animation of such a button ends, OnMessage remembers the button and opens a box with
 * this menu as its listener. OnBoxResult later sends the remembered button's command or plays the
 * button back in. Both steps share m_pPendingButton and m_pConfirmBox.
 */
#include "screens/CTempMenu.h"

#include "core/app/StateFiles.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

#include <new>

const WCHAR CONFIRM_TEXT[] = u"This will end \\nyour current game!\\nAre you sure?";

namespace
{
void PlayOnceFromStart(CSprite* pSprite)
{
    if (pSprite != nullptr)
        pSprite->SetAnimation(1, CSprite::KEEP_SPEED, CSprite::KEEP_STEP, 1, 0);
}
} // namespace

CTempMenu::~CTempMenu()
{
    // The box is the root's child and reports to this menu: it must not outlive it.
    delete m_pConfirmBox;
    m_pConfirmBox = nullptr;
}

HRESULT CTempMenu::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(this, id, prc, pParent, style, {MENU_GAME, "tempmenu_wnd", 0, true},
              {
                  {"tempmenu_playagain_btn", IDC_TEMPMENU_PLAYAGAIN, CMD_TEMPMENU_PLAYAGAIN, TRUE, TRUE},
                  {"tempmenu_options_btn", IDC_TEMPMENU_OPTIONS, CMD_TEMPMENU_OPTIONS, TRUE, TRUE},
                  {"tempmenu_mainmenu_btn", IDC_TEMPMENU_MAINMENU, CMD_TEMPMENU_MAINMENU, TRUE, TRUE},
                  {"tempmenu_back_btn", IDC_TEMPMENU_BACK, CMD_TEMPMENU_BACK, TRUE, TRUE},
              });
    return S_OK;
}

DWORD CTempMenu::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (msg == MSG_ANIM_DONE && (extra == IDC_TEMPMENU_PLAYAGAIN || extra == IDC_TEMPMENU_MAINMENU))
    {
        m_pPendingButton = FindButton((int32_t)extra);
        // The message also arrives for animations of other button states; only the end of the
        // pressed one may ask the question.
        if (m_pPendingButton == nullptr || m_pPendingButton->GetState() != BST_PRESSED)
            return MR_UNHANDLED;
        // While a box is open a further message makes no second one.
        if (m_pConfirmBox == nullptr)
        {
            m_pConfirmBox = new (std::nothrow) CMessageBox();
            if (m_pConfirmBox == nullptr)
                return MR_HANDLED;
            m_pConfirmBox->CreateFromSection(IDW_CONFIRM_BOX, CONFIRM_TEXT, CONFIRM_STYLE, CONFIRM_SPARE,
                                             g_GuiSettings.FindSection("message_box"));
            m_pConfirmBox->m_pListener = this;
            m_pConfirmBox->m_bAutoDelete = TRUE;
        }
        return MR_HANDLED;
    }
    if (msg == MSG_BOX_RESULT)
        return OnBoxResult(reinterpret_cast<CWindow*>(value), extra);
    return CPopupWnd::OnMessage(msg, value, extra);
}

DWORD CTempMenu::OnBoxResult(CWindow* pBox, MSGPARAM result)
{
    // Cleared before the command goes out: a pointer left here would be deleted again by the
    // destructor and would keep the next question from opening.
    if (pBox != nullptr && pBox == m_pConfirmBox)
        m_pConfirmBox = nullptr; // it deletes itself once it has reported
    if (result == MB_RESULT_OK)
    {
        if (pBox != nullptr && pBox->m_nID == IDW_CONFIRM_BOX && m_pPendingButton != nullptr)
            Notify((DWORD)m_pPendingButton->m_nCommand, 0, 0);
    }
    else if (result == MB_RESULT_CANCEL && m_pPendingButton != nullptr)
    {
        // Both sprites are restarted before the state changes, because the pressed animation has
        // already run to its end.
        PlayOnceFromStart(m_pPendingButton->GetStateSprite(BST_DISABLED));
        PlayOnceFromStart(m_pPendingButton->GetStateSprite(BST_PRESSED));
        m_pPendingButton->SetButtonState(BST_DISABLED, TRUE);
    }
    return MR_HANDLED;
}
