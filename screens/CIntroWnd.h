// The intro: one picture over the whole screen for a number of ticks, or until a tap or a key. It has
// the keys while it is up: it takes the focus when made and gives it back when it goes.
#pragma once

#include "core/graphics/CSprite.h"
#include "core/window/CFocusLoan.h"
#include "core/window/CWindow.h"

class CIntroWnd : public CWindow
{
public:
    CIntroWnd() = default;
    ~CIntroWnd() override;

    // "introBackground" and "ticksToClose" (default 30) of "intro_wnd"; takes the focus. Returns 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The picture's part of the screen's size, at the top left of the surface.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Counts down and sends CMD_INTRO_DONE when the count reaches 0; without a picture on every tick.
    HRESULT Tick(DWORD flags) override;
    // Any key or tap sends CMD_INTRO_DONE at once.
    void OnKeyDown(int key, DWORD vk) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;

    void SetTicksToClose(int32_t ticks) { m_nTicksLeft = ticks; }

    CSprite* m_pBackground = nullptr; // owned
    int32_t m_nTicksLeft = 0;
    CFocusLoan m_Focus;
};
