/*
 * Answers questions about a surface's pixels without indexing outside it. Inside is the gate for
 * single pixels. The rectangle queries go through Is one pixel at a time: Count walks what Cut
 * leaves, and All compares that count with the rectangle's area.
 */
#include "tests/support/CPixelReader.h"

#include <algorithm>

bool CPixelReader::Inside(int x, int y) const
{
    return m_Surface.HasPixels() && x >= 0 && y >= 0 && x < m_Surface.GetWidth() && y < m_Surface.GetHeight();
}

COLORREF CPixelReader::Color(int x, int y) const
{
    return Inside(x, y) ? m_Surface.GetPixel(x, y) : KIT_NO_PIXEL;
}

bool CPixelReader::Is(int x, int y, COLORREF color) const
{
    // Inside has to come first: with x equal to the width, the index would land on the next row's
    // first pixel.
    return Inside(x, y) && m_Surface.Pixels()[(size_t)y * m_Surface.GetWidth() + x] == KitColorTo565(color);
}

RECT CPixelReader::Cut(const RECT& rc) const
{
    RECT cut = {std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0),
                std::min(rc.right, m_Surface.GetWidth()), std::min(rc.bottom, m_Surface.GetHeight())};
    // A rectangle wholly outside comes out of the clamping inverted; it becomes all 0, so Count's
    // loops do not run.
    if (!m_Surface.HasPixels() || cut.left >= cut.right || cut.top >= cut.bottom)
        return RECT{};
    return cut;
}

int CPixelReader::Count(const RECT& rc, COLORREF color) const
{
    RECT cut = Cut(rc);
    int count = 0;
    for (LONG y = cut.top; y < cut.bottom; ++y)
        for (LONG x = cut.left; x < cut.right; ++x)
            count += Is(x, y, color) ? 1 : 0;
    return count;
}

bool CPixelReader::All(const RECT& rc, COLORREF color) const
{
    if (rc.left >= rc.right || rc.top >= rc.bottom)
        return false;
    RECT cut = Cut(rc);
    if (cut.left != rc.left || cut.top != rc.top || cut.right != rc.right || cut.bottom != rc.bottom)
        return false;
    return Count(rc, color) == (rc.right - rc.left) * (rc.bottom - rc.top);
}

RECT CPixelReader::Bounds(COLORREF background) const
{
    // Starts inverted, so that the first differing pixel sets all four edges: a lone one at (3, 2)
    // gives {3, 2, 4, 3}.
    RECT box = {m_Surface.GetWidth(), m_Surface.GetHeight(), 0, 0};
    for (LONG y = 0; y < m_Surface.GetHeight(); ++y)
        for (LONG x = 0; x < m_Surface.GetWidth(); ++x)
            if (!Is(x, y, background))
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.left < box.right ? box : RECT{};
}
