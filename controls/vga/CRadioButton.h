// One button of a one-of-many choice: the buttons of a group share a group variable, and the one whose
// value it holds shows the pressed picture (state 3), the others the released one (state 2).
#pragma once

#include "controls/vga/CChoiceButton.h"

class CRadioButton : public CChoiceButton
{
public:
    CRadioButton();
    // Created at once from four picture ids in state order (0 = none).
    CRadioButton(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId, DWORD appId,
                 DWORD relId, DWORD presId);

    // Binds the group variable; null binds the button's own.
    void SetGroupVariable(int32_t* pGroup);
    // Stores the value in the group variable and, unless the button is disabled, shows whether it is this
    // button's (restarted).
    void Select(int32_t value);
    int32_t GetGroupValue() const { return *m_pGroup; }

    int32_t* m_pGroup;
    int32_t m_nGroupOwn;
    int32_t m_nValue; // the value this button stands for

protected:
    void Choose() override;
    // Whatever the state was: state 3 when the group holds this button's value, else state 2.
    void ShowValue() override;
};
