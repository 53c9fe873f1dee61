// The start of every control test: clean window-tree globals, the built-in font as the default font, a
// QVGA back buffer in memory with a recording root window over all of it, and a frame driver. At the
// end no frame set may be left in the shared cache.
#pragma once

#include "core/graphics/CFrameSetCache.h"
#include "core/graphics/TextDrawing.h"
#include "tests/support/CFrameDriver.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CPixelReader.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CWindowTreeReset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A rectangle as {left, top, right, bottom}, for comparisons.
inline std::vector<LONG> Edges(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, EnsureDefaultFont());
        g_pDefaultFont = g_pBuiltinFont;
        RECT rc = m_BackBuffer.Rect();
        m_Root.Create(1, &rc, nullptr, WND_TOPMOST_FIRST);
    }
    void TearDown() override { EXPECT_EQ(0, g_FrameSetCache.GetCount()) << "frame sets left behind"; }

    CWindowTreeReset m_Reset;
    CMemoryBackBuffer m_BackBuffer{CMemoryBackBuffer::QVGA_WIDTH, CMemoryBackBuffer::QVGA_HEIGHT, 0};
    CRecordingWindow m_Root;
    CFrameDriver m_Driver{&m_BackBuffer};
    CPixelReader m_Pixels{m_BackBuffer};
};
