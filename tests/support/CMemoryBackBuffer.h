// A back buffer in memory, as the application lends the display's to the window tree: 5:6:5 pixels,
// VGA (480 x 640) unless told otherwise, filled with one colour.
#pragma once

#include "core/graphics/CGameSurface.h"

class CMemoryBackBuffer : public CGameSurface
{
public:
    static constexpr LONG VGA_WIDTH = 480;
    static constexpr LONG VGA_HEIGHT = 640;
    static constexpr LONG QVGA_WIDTH = 240;
    static constexpr LONG QVGA_HEIGHT = 320;

    explicit CMemoryBackBuffer(LONG width = VGA_WIDTH, LONG height = VGA_HEIGHT, COLORREF fill = 0);

    // (0, 0, width, height): the screen rectangle the application draws the tree with.
    RECT Rect() const;
    // Every pixel in the colour; the clip rectangle is removed.
    void Clear(COLORREF color);
};
