/*
 * Creates a surface of the given size and fills it with one colour.
 */
#include "tests/support/CMemoryBackBuffer.h"

#include <gtest/gtest.h>

CMemoryBackBuffer::CMemoryBackBuffer(LONG width, LONG height, COLORREF fill)
{
    EXPECT_EQ(S_OK, CreateSurface(KIT_CREATE_CLEAR, width, height));
    Clear(fill);
}

RECT CMemoryBackBuffer::Rect() const
{
    return RECT{0, 0, GetWidth(), GetHeight()};
}

void CMemoryBackBuffer::Clear(COLORREF color)
{
    // A clipper left set would confine the fill to its area.
    SetClipper(nullptr);
    FillRect(nullptr, color, 0, nullptr);
}
