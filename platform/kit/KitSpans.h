// Pixel loops over rectangles of 5:6:5 pixels; every drawing operation of the kit ends here. Rows are
// `pitch` pixels apart. Source and destination must not overlap unless they are the same pixels (a
// plain copy only).
#pragma once

#include "platform/Types.h"

// Rounded x / 255 for 0 <= x <= 255 * 255.
constexpr unsigned KitDiv255(unsigned x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Per channel d + (s - d) * a / 255, rounded; a = 255 gives s, a = 0 gives d.
constexpr WORD KitBlend565(WORD s, WORD d, unsigned a)
{
    unsigned ia = 255 - a;
    unsigned r = KitDiv255((s >> 11) * a + (d >> 11) * ia);
    unsigned g = KitDiv255(((s >> 5) & 63) * a + ((d >> 5) & 63) * ia);
    unsigned b = KitDiv255((s & 31) * a + (d & 31) * ia);
    return (WORD)(r << 11 | g << 5 | b);
}

// The alpha of a mask pixel: its green channel widened to 0..255.
constexpr unsigned KitMaskAlpha(WORD m)
{
    unsigned g = (m >> 5) & 63;
    return g << 2 | g >> 4;
}

namespace KitSpan
{
// Source to destination with the blit flags KIT_BLT_KEYSRC, KIT_BLT_COLORFILL and KIT_BLT_OPACITY.
void BlitRect(WORD* dst, int dstPitch, const WORD* src, int srcPitch, int width, int height, DWORD flags,
              WORD key, WORD color, unsigned opacity);
// A colour, blended below opacity 255.
void FillRect(WORD* dst, int pitch, int width, int height, WORD color, unsigned opacity);
// The source through the alpha of a mask; below opacity 255 every alpha is scaled by it first.
void AlphaRect(WORD* dst, int dstPitch, const WORD* src, int srcPitch, const WORD* mask, int maskPitch,
               int width, int height, unsigned opacity);

// Pixel i of a row through a turned picture: the source pixel in column (u + i * du) >> 17 and row
// (v + i * dv) >> 17 from `corner`, rows `pitch` apart. Every one of them must lie inside the source,
// and the source must be followed by one more readable pixel (the kit's surfaces are).
void TurnedRow(WORD* dst, const WORD* corner, int pitch, int64_t u, int64_t v, int64_t du, int64_t dv, int n);

// Single rows of the above.
inline void Blit(WORD* dst, const WORD* src, int n, DWORD flags, WORD key, WORD color, unsigned opacity)
{
    BlitRect(dst, n, src, n, n, 1, flags, key, color, opacity);
}
inline void FillBlend(WORD* dst, int n, WORD color, unsigned opacity)
{
    FillRect(dst, n, n, 1, color, opacity);
}
inline void AlphaBlit(WORD* dst, const WORD* src, const WORD* mask, int n, unsigned opacity)
{
    AlphaRect(dst, n, src, n, mask, n, n, 1, opacity);
}

// The loops of 16 pixels at a time are used where the processor has them (true by default); false keeps
// to the loops every processor has (for tests and measurements).
void UseWideLoops(bool use);
} // namespace KitSpan
