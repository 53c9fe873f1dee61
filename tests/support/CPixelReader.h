// Reads the pixels of a surface for checks, never outside it: a point outside reads as KIT_NO_PIXEL,
// and rectangles are cut to the surface. Colours compare as the surface stores them (5:6:5).
#pragma once

#include "platform/kit/CKitSurface.h"

class CPixelReader
{
public:
    explicit CPixelReader(const CKitSurface& surface) : m_Surface(surface) {}

    bool Inside(int x, int y) const;
    // The pixel as a COLORREF, KIT_NO_PIXEL outside.
    COLORREF Color(int x, int y) const;
    // Whether the pixel is inside and has the colour.
    bool Is(int x, int y, COLORREF color) const;
    // Pixels of the colour in the part of the rectangle inside the surface.
    int Count(const RECT& rc, COLORREF color) const;
    // Every pixel of the rectangle has the colour; false when the rectangle is empty or reaches outside.
    bool All(const RECT& rc, COLORREF color) const;
    // The smallest rectangle (right and bottom excluded) holding every pixel that differs from the
    // background; all 0 when there is none.
    RECT Bounds(COLORREF background) const;

private:
    RECT Cut(const RECT& rc) const;

    const CKitSurface& m_Surface;
};
