// The intro: one picture over the whole screen for a number of ticks, or until a tap.
#pragma once

#include "core/graphics/CSprite.h"
#include "core/window/CWindow.h"

class CIntroWnd : public CWindow
{
public:
    CIntroWnd() = default;
    ~CIntroWnd() override;

    // "introBackground" and "ticksToClose" (default 30) of "intro_wnd". Returns 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The picture's part of the screen's size, at the top left of the surface.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Counts down and sends CMD_INTRO_DONE when the count reaches 0; without a picture on every tick.
    HRESULT Tick(DWORD flags) override;
    void OnKeyDown(int key, DWORD vk) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;

    void SetTicksToClose(int32_t ticks) { m_nTicksLeft = ticks; }

    CSprite* m_pBackground = nullptr; // owned
    int32_t m_nTicksLeft = 0;
};
