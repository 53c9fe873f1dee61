/*
 * Compares a shared integer with the button's own value to decide the picture. Choosing writes
 * that integer, and the other buttons of the group catch up on their next tick.
 */
#include "controls/vga/CRadioButton.h"

CRadioButton::CRadioButton() : m_pGroup(&m_nGroupOwn), m_nGroupOwn(0), m_nValue(0) {}

CRadioButton::CRadioButton(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId, DWORD appId,
                           DWORD relId, DWORD presId)
    : CRadioButton()
{
    CreateFromIds(id, prc, pParent, style, disId, appId, relId, presId, nullptr);
}

void CRadioButton::SetGroupVariable(int32_t* pGroup)
{
    // The address is kept, so the variable must outlive its use here.
    m_pGroup = pGroup != nullptr ? pGroup : &m_nGroupOwn;
}

void CRadioButton::Select(int32_t value)
{
    *m_pGroup = value;
    if (m_nState != BST_DISABLED)
        SetState(*m_pGroup == m_nValue ? BST_PRESSED : BST_RELEASED, TRUE);
}

void CRadioButton::Choose()
{
    Select(m_nValue);
}

void CRadioButton::ShowValue()
{
    SetState(*m_pGroup == m_nValue ? BST_PRESSED : BST_RELEASED, TRUE);
}
