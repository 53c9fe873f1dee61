// A two-state image button: checked shows the pressed picture (state 3), unchecked the released one
// (state 2). The value lives in the button or in an outside integer it is bound to.
#pragma once

#include "controls/vga/CChoiceButton.h"

class CToggleButton : public CChoiceButton
{
public:
    CToggleButton();
    // Created at once from four picture ids in state order (0 = none).
    CToggleButton(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId, DWORD appId,
                  DWORD relId, DWORD presId);

    // Binds the value to an outside integer; null binds the button's own.
    void BindCheck(int32_t* pCheck);
    // Stores the value and, unless the button is disabled, shows it (restarted).
    void SetCheck(int32_t check);
    // The value as the button shows it: states 2 and 3 store 0 and 1 first.
    int32_t GetCheck();

    int32_t* m_pCheck;
    int32_t m_nCheck;

protected:
    void Choose() override;
    void ShowValue() override;
};
