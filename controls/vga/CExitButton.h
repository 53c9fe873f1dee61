// A small window holding one image button, from the layout section "exit_btn", whose click ends the game.
#pragma once

#include "controls/CButton.h"

// The id of the button inside the window.
constexpr DWORD IDC_EXIT = 0x10000;

class CExitButton : public CWindow
{
public:
    CExitButton();
    ~CExitButton() override;

    // ERR_NO_RESOURCE without the resource manager (nothing is created). Otherwise the window, taking
    // stylus events topmost first, and the button from "exit_btn" when the layout has that section: the
    // button's result, or 0 without it.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT Tick(DWORD flags) override;
    // The window takes the stylus events that reach it without acting on them.
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenMove(int x, int y, const POINT* pReceived) override;
    // A click of the button asks the root window to quit; every click is taken (0), anything else is not.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Spare operations for derived windows; they do nothing here.
    virtual void OnSpare1();
    virtual void OnSpare2();

    CButton m_Button;
};
