/*
 * Sets the window pointers and the pen press count to zero around a test. It deletes no window;
 * those remain their owners' business.
 */
#include "tests/support/CWindowTreeReset.h"

#include "core/graphics/CBitmapFont.h"
#include "core/window/CWindow.h"
#include "core/window/PenPress.h"

CWindowTreeReset::CWindowTreeReset() : m_pOldDefaultFont(g_pDefaultFont)
{
    Clear();
}

CWindowTreeReset::~CWindowTreeReset()
{
    Clear();
    g_pDefaultFont = m_pOldDefaultFont;
}

void CWindowTreeReset::Clear()
{
    g_pRootWindow = nullptr;
    g_pFocusWindow = nullptr;
    g_pCaptureWindow = nullptr;
    g_pModalWindow = nullptr;
    g_nPenPress = 0;
}
