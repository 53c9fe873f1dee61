// Pixel helpers that write straight into a surface's pixel memory: inverted runs and frames, circles and
// ellipses. Everything is clipped to the surface: no radius or position writes outside it.
#pragma once

#include "platform/kit/CKitSurface.h"

// Flag of the circle and ellipse helpers: fill the shape (with the kit's lines) instead of outlining it.
constexpr DWORD DRAW_FILLED = 0x4;

// Whether the point lies outside the locked surface.
bool IsOutsideSurface(const KitLockInfo& lock, int64_t x, int64_t y);
// Writes one 5:6:5 pixel by the x and y pitch; nothing outside the surface.
void PutPixel565(const KitLockInfo& lock, int64_t x, int64_t y, WORD color);

// Inverts (bitwise NOT) length pixels from (x, y) to the right, or downwards.
HRESULT InvertHLine(CKitSurface* surface, LONG x, LONG y, LONG length);
HRESULT InvertVLine(CKitSurface* surface, LONG x, LONG y, LONG length);
// Inverts the border pixels inside the rectangle (right and bottom excluded), each of them once.
HRESULT InvertRectFrame(CKitSurface* surface, const RECT* rect);

// A circle of the radius around (cx, cy): outlined point by point, or filled with DRAW_FILLED. A radius of
// 0 is the centre pixel; a negative radius draws nothing and gives E_INVALIDARG.
HRESULT DrawCircle(CKitSurface* surface, LONG cx, LONG cy, LONG radius, COLORREF color, DWORD flags);
HRESULT DrawCircleAt(CKitSurface* surface, POINT centre, LONG radius, COLORREF color, DWORD flags);
// An ellipse with the horizontal and vertical radii, outlined or filled the same way.
HRESULT DrawEllipse(CKitSurface* surface, LONG cx, LONG cy, LONG rx, LONG ry, COLORREF color, DWORD flags);
HRESULT DrawEllipseAt(CKitSurface* surface, POINT centre, LONG rx, LONG ry, COLORREF color, DWORD flags);
