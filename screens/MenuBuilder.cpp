/*
 * Holds the steps that the popups share: building a menu from a spec and a button list, checking
 * its buttons, and making and freeing rows of labels.
 */
#include "screens/MenuBuilder.h"

#include <new>

void BuildMenu(CPopupWnd* pPopup, DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
               const SMenuSpec& spec, const std::vector<SMenuButton>& buttons)
{
    pPopup->CreatePopup(id, prc, pParent, style, spec.nButtonStyle);
    pPopup->m_sMenuName = spec.pszMenuName;
    pPopup->LoadSettings(spec.pszSection);
    for (const SMenuButton& button : buttons)
        pPopup->AddButton(button.pszSection, button.nId, button.nCommand, button.bVisible, button.bStaggered);
    if (spec.bLoadState)
        pPopup->LoadState();
}

// Also true for a popup without buttons, since the loop then finds nothing to object to.
bool AllButtonsReleased(const CPopupWnd& popup)
{
    for (const CPopupButton* pButton : popup.m_Buttons)
    {
        if (pButton->GetState() != BST_RELEASED)
            return false;
    }
    return true;
}

bool AppendLabel(CDynArray<CLabel*>& labels, CWindow* pParent, DWORD id, const RECT& rc, CBitmapFont* pFont,
                 const WCHAR* text)
{
    CLabel* pLabel = new (std::nothrow) CLabel();
    if (pLabel == nullptr)
        return false;
    pLabel->CreateWithFont(id, &rc, pParent, WND_COLORKEY, pFont, text, LBL_ALIGN_LEFT, 0);
    // A label the array did not take is deleted here, as DeleteLabels could not reach it.
    if (labels.Add(pLabel) < 0)
    {
        delete pLabel;
        return false;
    }
    return true;
}

void DeleteLabels(CDynArray<CLabel*>& labels)
{
    for (CLabel* pLabel : labels)
        delete pLabel;
    // Emptying the array drops the dead pointers, so a second call deletes nothing.
    labels.SetSize(0);
}
