// The stylus and key handling that the toggle and the radio button share: a button that shows its value
// by its state (3 chosen, 2 not) and changes it on release instead of pressing itself.
#pragma once

#include "controls/CButton.h"

class CChoiceButton : public CButton
{
public:
    HRESULT Tick(DWORD flags) override;
    void OnKeyDown(int key, DWORD vk) override;
    void OnKeyUp(int key, DWORD vk) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    void OnCaptureLost(CWindow* pNewCapture) override;

protected:
    // The choice a release or a key makes: the toggle flips, the radio button selects itself.
    virtual void Choose() = 0;
    // Shows the value again after the button's own tick.
    virtual void ShowValue() = 0;

private:
    // Release and double tap: the capture goes, the pixel test, the choice, then the notifications.
    HRESULT Release(int x, int y, bool released);
};
