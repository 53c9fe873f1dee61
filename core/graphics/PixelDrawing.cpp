#include "core/graphics/PixelDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
// The surface locked for the lifetime of the object.
class CLocked
{
public:
    explicit CLocked(CKitSurface* surface) : m_pSurface(surface)
    {
        m_hr = surface ? surface->Lock(&m_Info) : E_INVALIDARG;
    }
    ~CLocked()
    {
        if (SUCCEEDED(m_hr))
            m_pSurface->Unlock();
    }
    CLocked(const CLocked&) = delete;
    CLocked& operator=(const CLocked&) = delete;

    HRESULT Status() const { return m_hr; }
    const KitLockInfo& Info() const { return m_Info; }

private:
    CKitSurface* m_pSurface;
    KitLockInfo m_Info = {};
    HRESULT m_hr;
};

WORD* PixelAddress(const KitLockInfo& lock, int64_t x, int64_t y)
{
    return (WORD*)((BYTE*)lock.pPixels + y * lock.nYPitch + x * lock.nXPitch);
}

// Inverts the pixels from (x, y) on, count of them, stepping by (dx, dy); only those inside.
void InvertRun(const KitLockInfo& lock, int64_t x, int64_t y, int64_t count, int dx, int dy)
{
    if (count <= 0)
        return;
    // The part of the run inside the surface, as a range of steps.
    int64_t first = 0, last = count - 1;
    int64_t along = dx ? x : y, size = dx ? lock.nWidth : lock.nHeight;
    int64_t across = dx ? y : x, acrossSize = dx ? lock.nHeight : lock.nWidth;
    if (across < 0 || across >= acrossSize)
        return;
    first = std::max<int64_t>(first, -along);
    last = std::min<int64_t>(last, size - 1 - along);
    for (int64_t i = first; i <= last; ++i)
    {
        WORD* p = PixelAddress(lock, x + i * dx, y + i * dy);
        *p = (WORD) ~*p;
    }
}

// Half the chord of an ellipse at the distance d from its centre along the axis of the radius r, with
// the other radius other: other x sqrt(1 - (d / r)^2), rounded. 0 <= |d| <= r.
int64_t HalfChord(int64_t d, int64_t r, int64_t other)
{
    if (r == 0)
        return other;
    double t = (double)d / (double)r;
    return (int64_t)std::floor((double)other * std::sqrt(std::max(0.0, 1.0 - t * t)) + 0.5);
}

// The range [from, to] cut to [0, size - 1]; false when nothing is left.
bool CutRange(int64_t& from, int64_t& to, int64_t size)
{
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, size - 1);
    return from <= to;
}

HRESULT DrawShape(CKitSurface* surface, int64_t cx, int64_t cy, int64_t rx, int64_t ry, COLORREF color,
                  DWORD flags)
{
    if (rx < 0 || ry < 0)
        return E_INVALIDARG;
    CLocked locked(surface);
    if (FAILED(locked.Status()))
        return locked.Status();
    const KitLockInfo& lock = locked.Info();
    WORD c = KitColorTo565(color);

    // Only the rows and columns of the surface are visited, so a huge radius costs no more than a small
    // one.
    int64_t top = cy - ry, bottom = cy + ry;
    bool rows = CutRange(top, bottom, lock.nHeight);
    if (flags & DRAW_FILLED)
    {
        for (int64_t y = top; rows && y <= bottom; ++y)
        {
            int64_t half = HalfChord(y - cy, ry, rx);
            int64_t left = cx - half, right = cx + half;
            if (CutRange(left, right, lock.nWidth))
                surface->DrawLine((LONG)left, (LONG)y, (LONG)right, (LONG)y, color);
        }
        return S_OK;
    }
    // The outline, once by rows (its steep parts) and once by columns (its flat parts), so it has no gaps.
    for (int64_t y = top; rows && y <= bottom; ++y)
    {
        int64_t half = HalfChord(y - cy, ry, rx);
        PutPixel565(lock, cx - half, y, c);
        PutPixel565(lock, cx + half, y, c);
    }
    int64_t left = cx - rx, right = cx + rx;
    bool columns = CutRange(left, right, lock.nWidth);
    for (int64_t x = left; columns && x <= right; ++x)
    {
        int64_t half = HalfChord(x - cx, rx, ry);
        PutPixel565(lock, x, cy - half, c);
        PutPixel565(lock, x, cy + half, c);
    }
    return S_OK;
}
} // namespace

bool IsOutsideSurface(const KitLockInfo& lock, int64_t x, int64_t y)
{
    return x < 0 || y < 0 || x >= lock.nWidth || y >= lock.nHeight;
}

void PutPixel565(const KitLockInfo& lock, int64_t x, int64_t y, WORD color)
{
    if (!lock.pPixels || IsOutsideSurface(lock, x, y))
        return;
    *PixelAddress(lock, x, y) = color;
}

HRESULT InvertHLine(CKitSurface* surface, LONG x, LONG y, LONG length)
{
    CLocked locked(surface);
    if (SUCCEEDED(locked.Status()))
        InvertRun(locked.Info(), x, y, length, 1, 0);
    return locked.Status();
}

HRESULT InvertVLine(CKitSurface* surface, LONG x, LONG y, LONG length)
{
    CLocked locked(surface);
    if (SUCCEEDED(locked.Status()))
        InvertRun(locked.Info(), x, y, length, 0, 1);
    return locked.Status();
}

HRESULT InvertRectFrame(CKitSurface* surface, const RECT* rect)
{
    CLocked locked(surface);
    if (FAILED(locked.Status()))
        return locked.Status();
    const KitLockInfo& lock = locked.Info();
    RECT rc = rect ? *rect : RECT{0, 0, lock.nWidth, lock.nHeight};
    int64_t width = (int64_t)rc.right - rc.left, height = (int64_t)rc.bottom - rc.top;
    if (width <= 0 || height <= 0)
        return S_OK;
    InvertRun(lock, rc.left, rc.top, width, 1, 0);
    if (height > 1)
        InvertRun(lock, rc.left, (int64_t)rc.bottom - 1, width, 1, 0);
    InvertRun(lock, rc.left, (int64_t)rc.top + 1, height - 2, 0, 1);
    if (width > 1)
        InvertRun(lock, (int64_t)rc.right - 1, (int64_t)rc.top + 1, height - 2, 0, 1);
    return S_OK;
}

HRESULT DrawCircle(CKitSurface* surface, LONG cx, LONG cy, LONG radius, COLORREF color, DWORD flags)
{
    return DrawShape(surface, cx, cy, radius, radius, color, flags);
}

HRESULT DrawCircleAt(CKitSurface* surface, POINT centre, LONG radius, COLORREF color, DWORD flags)
{
    return DrawShape(surface, centre.x, centre.y, radius, radius, color, flags);
}

HRESULT DrawEllipse(CKitSurface* surface, LONG cx, LONG cy, LONG rx, LONG ry, COLORREF color, DWORD flags)
{
    return DrawShape(surface, cx, cy, rx, ry, color, flags);
}

HRESULT DrawEllipseAt(CKitSurface* surface, POINT centre, LONG rx, LONG ry, COLORREF color, DWORD flags)
{
    return DrawShape(surface, centre.x, centre.y, rx, ry, color, flags);
}
