/*
 * Maps the shown state to 0 or 1 and back through m_pCheck. SetCheck writes the integer and then
 * the state, while GetCheck lets a released or pressed state overwrite the integer before reading
 * it.
 */
#include "controls/vga/CToggleButton.h"

CToggleButton::CToggleButton() : m_pCheck(&m_nCheck), m_nCheck(0) {}

CToggleButton::CToggleButton(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId,
                             DWORD appId, DWORD relId, DWORD presId)
    : CToggleButton()
{
    CreateFromIds(id, prc, pParent, style, disId, appId, relId, presId, nullptr);
}

void CToggleButton::BindCheck(int32_t* pCheck)
{
    // The integer is not copied, so it must outlive the binding.
    m_pCheck = pCheck != nullptr ? pCheck : &m_nCheck;
}

void CToggleButton::SetCheck(int32_t check)
{
    *m_pCheck = check;
    if (m_nState != BST_DISABLED)
        SetState(check != 0 ? BST_PRESSED : BST_RELEASED, TRUE);
}

int32_t CToggleButton::GetCheck()
{
    if (m_nState == BST_RELEASED)
        SetCheck(0);
    else if (m_nState == BST_PRESSED)
        SetCheck(1);
    return *m_pCheck;
}

void CToggleButton::Choose()
{
    SetCheck(GetCheck() == 0 ? 1 : 0);
}

void CToggleButton::ShowValue()
{
    GetCheck();
}
