// Runs a window tree the way the application does: each frame draws the screen into the back buffer
// (DrawTree over the whole buffer) and then ticks it (TickTree); keys and stylus events go through the
// screen's routing (Dispatch*) with the point as received.
#pragma once

#include "core/graphics/CGameSurface.h"
#include "core/window/CWindow.h"

class CFrameDriver
{
public:
    // The screen is the window the application would call; null means g_pRootWindow at each call.
    explicit CFrameDriver(CGameSurface* pBackBuffer, CWindow* pScreen = nullptr);

    // One drawing walk; its result.
    HRESULT Draw();
    void Tick();
    // Draw, then Tick.
    void Frame();
    void Frames(int count);
    int FrameCount() const { return m_nFrames; }

    HRESULT PenDown(int x, int y);
    HRESULT PenUp(int x, int y);
    HRESULT PenMove(int x, int y);
    HRESULT PenDblClick(int x, int y);
    // Down and up at one point.
    void Tap(int x, int y);
    // Keys mapped through the key list (default: the arrows, Enter and A, B, C as letters).
    void KeyDown(DWORD vk);
    void KeyUp(DWORD vk);

    CWindow* Screen() const;
    CGameSurface* BackBuffer() const { return m_pBackBuffer; }

    DWORD m_nFrameFlags = 0;
    KitKeyList m_Keys;

private:
    HRESULT Pen(HRESULT (CWindow::*dispatch)(int, int, const POINT*), int x, int y);

    CGameSurface* m_pBackBuffer;
    CWindow* m_pScreen;
    int m_nFrames = 0;
};
