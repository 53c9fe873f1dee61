// A window that records what reaches it, for the window-tree tests.
#pragma once

#include "core/window/CWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One string per recorded call, in the order the calls came. Tests compare whole logs, so a
// missing, extra or misplaced call fails the comparison.
typedef std::vector<std::string> EventLog;

class CProbeWindow : public CWindow
{
public:
    // pLog is borrowed and written through without a null check, so the log must outlive every
    // handler call on this probe.
    CProbeWindow(EventLog* pLog, std::string name) : m_pLog(pLog), m_strName(std::move(name)) {}

    EventLog* m_pLog;
    std::string m_strName;
    // Shared by all five stylus handlers. In the walk tests S_OK from a child ends the dispatch,
    // while ERR_FAILED lets it go on to the next child and then to the parent.
    HRESULT m_hrPen = S_OK;                // what the stylus handlers return
    DWORD m_nMessageResult = MR_UNHANDLED; // what OnMessage returns for messages the base does not handle
    bool m_bFill = false;                  // Draw fills the window's rectangle with m_crFill
    COLORREF m_crFill = 0;
    // Copied on entry to Draw, before m_onDraw runs, so a hook that alters the clip does not
    // change what the test reads.
    RECT m_rcClipSeen{}; // m_rcClip as Draw saw it
    CGameSurface* m_pSurfaceSeen = nullptr;
    // Hooks that let a test change the tree from inside a walk.
    std::function<void()> m_onDraw, m_onTick, m_onPen, m_onMessage;

    void Log(const std::string& text) { m_pLog->push_back(m_strName + " " + text); }
    static std::string XY(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    // Records and fills first and runs the hook last, so the log entry for this window comes
    // before those of windows the hook causes to be drawn.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override
    {
        m_rcClipSeen = m_rcClip;
        m_pSurfaceSeen = pSurface;
        Log("draw " + XY(x, y) + " u" + std::to_string(user));
        if (m_bFill)
        {
            // x and y are an offset added to m_rcWindow, not the window's corner: with x = y = 5,
            // a window at {10, 20, 30, 40} fills {15, 25, 35, 45}.
            RECT rc = {x + m_rcWindow.left, y + m_rcWindow.top, x + m_rcWindow.right, y + m_rcWindow.bottom};
            pSurface->FillRect(&rc, m_crFill, 0, nullptr);
        }
        if (m_onDraw)
            m_onDraw();
    }
    void DrawOverlay(CGameSurface*, int x, int y, DWORD) override { Log("overlay " + XY(x, y)); }
    // Writes the same m_pSurfaceSeen as Draw, so a test that does both sees the surface of the
    // later call.
    void DrawSnapshot(CGameSurface* pSurface, int x, int y, DWORD) override
    {
        m_pSurfaceSeen = pSurface;
        Log("snapshot " + XY(x, y));
    }
    HRESULT Tick(DWORD flags) override
    {
        Log("tick " + std::to_string(flags));
        if (m_onTick)
            m_onTick();
        return S_OK;
    }
    void OnKeyDown(int key, DWORD vk) override
    {
        Log("keydown " + std::to_string(key) + " " + std::to_string(vk));
    }
    void OnKeyUp(int key, DWORD vk) override
    {
        Log("keyup " + std::to_string(key) + " " + std::to_string(vk));
    }
    // The character is logged as its numeric code: 'A' with data 0 gives "char 65 0".
    void OnChar(WCHAR ch, DWORD data) override
    {
        Log("char " + std::to_string(ch) + " " + std::to_string(data));
    }
    // The new window's name is read through the pointer, so pNew must be null or a live window.
    void OnKillFocus(CWindow* pNew) override { Log("killfocus " + NameOf(pNew)); }
    void OnCaptureLost(CWindow* pNew) override { Log("capturelost " + NameOf(pNew)); }
    void OnMove(const RECT& rc) override
    {
        Log("move from " + XY(rc.left, rc.top) + " " + XY(rc.right, rc.bottom));
    }
    HRESULT OnPenDown(int x, int y, const POINT* p) override { return Pen("pendown", x, y, p); }
    HRESULT OnPenUp(int x, int y, const POINT* p) override { return Pen("penup", x, y, p); }
    HRESULT OnPenDblClick(int x, int y, const POINT* p) override { return Pen("pendbl", x, y, p); }
    HRESULT OnPenMove(int x, int y, const POINT* p) override { return Pen("penmove", x, y, p); }
    // The two extra values become part of the event's name: a = 1, b = 2 at 5,6 gives "penextra 1
    // 2 5,6".
    HRESULT OnPenExtra(int x, int y, const POINT* p, DWORD a, DWORD b) override
    {
        return Pen("penextra " + std::to_string(a) + " " + std::to_string(b), x, y, p);
    }
    // The hook runs before the base class handles the message. MR_HANDLED from the base wins; any
    // other base result is replaced by m_nMessageResult, so a test can choose the answer only for
    // messages the base leaves alone.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override
    {
        Log("msg " + std::to_string(msg) + " " + std::to_string(value) + " " + std::to_string(extra));
        if (m_onMessage)
            m_onMessage();
        DWORD base = CWindow::OnMessage(msg, value, extra);
        return base == MR_HANDLED ? base : m_nMessageResult;
    }

    // Needs the dynamic_cast because the tree holds plain CWindow pointers; a window that is not a
    // probe shows as "?".
    static std::string NameOf(CWindow* pWindow)
    {
        auto* pProbe = dynamic_cast<CProbeWindow*>(pWindow);
        return pProbe != nullptr ? pProbe->m_strName : (pWindow == nullptr ? "null" : "?");
    }

private:
    // The " from " part appears only when a point was passed: "pendown 5,5" without one, "pendown
    // 5,5 from 7,8" with {7, 8}. m_hrPen is read after the hook, so the hook can still change the
    // result.
    HRESULT Pen(const std::string& what, int x, int y, const POINT* pReceived)
    {
        std::string text = what + " " + XY(x, y);
        if (pReceived != nullptr)
            text += " from " + XY(pReceived->x, pReceived->y);
        Log(text);
        if (m_onPen)
            m_onPen();
        return m_hrPen;
    }
};

// Resets the window-tree globals around each test and owns the probes it makes.
class WindowTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearGlobals(); }
    // Pops one at a time because vector does not promise to destroy its elements from the back.
    // The globals are cleared after the last probe destructor has run.
    void TearDown() override
    {
        // Later probes are children of earlier ones: destroy them first.
        while (!m_Probes.empty())
            m_Probes.pop_back();
        ClearGlobals();
    }
    // Only drops the pointers: no window is deleted or told that it lost the focus or the capture.
    static void ClearGlobals()
    {
        g_pRootWindow = nullptr;
        g_pFocusWindow = nullptr;
        g_pCaptureWindow = nullptr;
        g_pModalWindow = nullptr;
    }

    // Make the parent first, since teardown relies on that order. The z-order is set before Create
    // so that it is in place when the window joins pParent. A failed Create marks the test failed
    // but still returns the probe. The pointer stays valid as m_Probes grows, because only the
    // unique_ptrs move.
    CProbeWindow* Make(const std::string& name, CWindow* pParent, RECT rc, LONG zOrder = 0, DWORD style = 0,
                       DWORD id = 0)
    {
        m_Probes.push_back(std::make_unique<CProbeWindow>(&m_Log, name));
        CProbeWindow* pProbe = m_Probes.back().get();
        pProbe->m_nZOrder = zOrder;
        EXPECT_EQ(S_OK, pProbe->Create(id, &rc, pParent, style));
        return pProbe;
    }

    // Returns a copy, which keeps its contents when the tree changes later.
    static std::vector<CWindow*> Children(const CWindow& window)
    {
        return std::vector<CWindow*>(window.m_Children.begin(), window.m_Children.end());
    }

    // Swapping empties m_Log but leaves it at the same address, which the probes hold. Each call
    // thus returns only what was logged since the one before.
    EventLog TakeLog()
    {
        EventLog log;
        log.swap(m_Log);
        return log;
    }

    // Declared before m_Probes, so it is destroyed after any probes still held there.
    EventLog m_Log;
    std::vector<std::unique_ptr<CProbeWindow>> m_Probes;
};
