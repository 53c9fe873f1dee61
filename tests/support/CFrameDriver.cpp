/*
 * Drives a window tree by hand: each call looks up the screen, then passes it a draw, a tick, a
 * stylus event or a key. Without a screen, drawing, ticking and the stylus record a test failure,
 * while keys are dropped silently. Nothing runs between calls, so the test alone sets the order of
 * input and frames.
 */
#include "tests/support/CFrameDriver.h"

#include <gtest/gtest.h>

CFrameDriver::CFrameDriver(CGameSurface* pBackBuffer, CWindow* pScreen)
    : m_Keys{0x26, 0x28, 0x25, 0x27, 0x0D, 'A', 'B', 'C'}, m_pBackBuffer(pBackBuffer), m_pScreen(pScreen)
{
}

CWindow* CFrameDriver::Screen() const
{
    // g_pRootWindow is read anew each time, so a root replaced during a frame already gets that
    // frame's tick.
    return m_pScreen != nullptr ? m_pScreen : g_pRootWindow;
}

HRESULT CFrameDriver::Draw()
{
    CWindow* pScreen = Screen();
    if (pScreen == nullptr)
    {
        ADD_FAILURE() << "no screen to draw";
        return E_FAIL;
    }
    RECT rc = {0, 0, m_pBackBuffer->GetWidth(), m_pBackBuffer->GetHeight()};
    return pScreen->DrawTree(m_pBackBuffer, 0, 0, rc, 0);
}

void CFrameDriver::Tick()
{
    if (CWindow* pScreen = Screen())
        pScreen->TickTree(m_nFrameFlags);
    else
        ADD_FAILURE() << "no screen to tick";
}

void CFrameDriver::Frame()
{
    // The result is dropped: after a failed draw the tick still runs and the frame still counts.
    Draw();
    Tick();
    ++m_nFrames;
}

void CFrameDriver::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

HRESULT CFrameDriver::Pen(HRESULT (CWindow::*dispatch)(int, int, const POINT*), int x, int y)
{
    CWindow* pScreen = Screen();
    if (pScreen == nullptr)
    {
        ADD_FAILURE() << "no screen for the stylus";
        return E_FAIL;
    }
    // This point is a local, so the pointer passed on is valid only during the dispatch.
    POINT received = {x, y};
    return (pScreen->*dispatch)(x, y, &received);
}

HRESULT CFrameDriver::PenDown(int x, int y)
{
    return Pen(&CWindow::DispatchPenDown, x, y);
}

HRESULT CFrameDriver::PenUp(int x, int y)
{
    return Pen(&CWindow::DispatchPenUp, x, y);
}

HRESULT CFrameDriver::PenMove(int x, int y)
{
    return Pen(&CWindow::DispatchPenMove, x, y);
}

HRESULT CFrameDriver::PenDblClick(int x, int y)
{
    return Pen(&CWindow::DispatchPenDblClick, x, y);
}

void CFrameDriver::Tap(int x, int y)
{
    PenDown(x, y);
    PenUp(x, y);
}

void CFrameDriver::KeyDown(DWORD vk)
{
    if (CWindow* pScreen = Screen())
        pScreen->DispatchKeyDown(vk, &m_Keys);
}

void CFrameDriver::KeyUp(DWORD vk)
{
    if (CWindow* pScreen = Screen())
        pScreen->DispatchKeyUp(vk, &m_Keys);
}
