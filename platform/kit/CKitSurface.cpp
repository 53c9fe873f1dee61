/*
 * Holds a packed 5:6:5 pixel buffer and draws lines, rectangles, copies, masked copies, scaled and
 * turned pictures and text into it. The drawing calls check their arguments first, then cut the
 * work to the clip rectangle and the pixel buffers, and the block operations hand what is left to
 * the KitSpan loops, which get offsets already in range. DrawText goes through Blt glyph by glyph,
 * DrawRect through FillRect, and StretchBlt passes equal sizes to Blt and turned pictures to
 * RotateBlt. Drawing on a surface without pixels, or wholly outside the clip, succeeds and changes
 * nothing.
 */
#include "platform/kit/CKitSurface.h"

#include "platform/kit/CKitFont.h"
#include "platform/kit/KitDecoders.h"
#include "platform/kit/KitSpans.h"

#include "platform/system/SysFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// One axis of a drawing operation: the offsets of the destination, the source and the mask along it,
// and the common length. Cutting the axis against a range moves every offset together.
struct Axis
{
    // Indexed by DST, SRC and MASK. An operation without a mask leaves that entry at 0 and ignores
    // it, though Cut moves it along with the others.
    int64_t off[3];
    // May fall to 0 or below after a cut; the callers test for that before they form a pointer
    // from the offsets.
    int64_t n;

    // Keeps the part of the axis where the chosen offset lies in [lo, hi). With destination -3,
    // source 0 and length 10, a cut of the destination to [0, 8) gives destination 0, source 3 and
    // length 7.
    void Cut(int which, int64_t lo, int64_t hi)
    {
        int64_t front = lo - off[which];
        if (front > 0)
        {
            for (int64_t& o : off)
                o += front;
            // The length must shrink before the room at the far end is measured, since the offsets
            // have already moved forward.
            n -= front;
        }
        int64_t room = hi - off[which];
        if (n > room)
            n = room;
    }
};

constexpr int DST = 0, SRC = 1, MASK = 2;

// The opacity an effect gives when a flag asks for it: 1..255 to draw, 0 to draw nothing, -1 refused.
int EffectOpacity(bool used, const KitEffect* effect)
{
    // Without the flag the effect is not looked at, so it may be null and the drawing is fully
    // opaque.
    if (!used)
        return 255;
    if (!effect || effect->nOpacity < 0 || effect->nOpacity > 255)
        return -1;
    return (int)effect->nOpacity;
}

// Rectangles that do not overlap give a result with right <= left or bottom <= top, not a
// normalised empty one, so callers test both pairs of edges.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// A copy of the source pixels (and the spare pixel after them) when the source is the destination itself,
// so rows cannot overlap.
const WORD* Detach(const CKitSurface* source, const CKitSurface* dest, std::vector<WORD>& copy)
{
    // The returned pointer refers either to the source's own pixels or to the caller's vector, so
    // that vector has to live until the drawing is done.
    if (source != dest)
        return source->Pixels();
    copy.assign(source->Pixels(), source->Pixels() + (size_t)source->GetWidth() * source->GetHeight() + 1);
    return copy.data();
}

// The steps i along a row of a turned blit where start + i * step lies in [0, end); they form one range.
// The step is the same on every row, so its reciprocal is worked out once.
struct Steps
{
    // A step of 0 occurs at quarter turns, where one source coordinate stays the same along a
    // whole row. The reciprocal is then set to 0 and not used.
    int64_t step, end;
    double inverse;

    Steps(int64_t s, int64_t e) : step(s), end(e), inverse(s ? 1.0 / (double)(s > 0 ? s : -s) : 0) {}

    // The lowest i with a + i * d >= b for d > 0: the quotient in floating point, cut to a whole number,
    // is off by at most one, which the exact checks put right.
    int64_t FirstAtLeast(int64_t a, int64_t d, int64_t b) const
    {
        // The reciprocal belongs to the size of step, so d must be that same size; Narrow passes
        // -step when step is negative. The two loops then settle on the exact integer answer
        // whatever the rounding did.
        int64_t i = (int64_t)((double)(b - a) * inverse);
        while (a + (i - 1) * d >= b)
            --i;
        while (a + i * d < b)
            ++i;
        return i;
    }

    // Narrows [first, last] to the range for a row starting at start.
    void Narrow(int64_t start, int64_t* first, int64_t* last) const
    {
        int64_t lo, hi;
        // With start -3, step 2 and end 10 the values run -3, -1, 1 and so on, so lo is 2 (value
        // 1) and hi is 6 (value 9). A negative step is handled by negating the values, which turns
        // the range [0, end) into (-end, 0]. When a step of 0 starts outside the range, lo 1 and
        // hi 0 leave the caller with first > last, an empty run.
        if (step > 0)
            lo = FirstAtLeast(start, step, 0), hi = FirstAtLeast(start, step, end) - 1;
        else if (step < 0) // -start - i * step <= 0 and > -end
            lo = FirstAtLeast(-start, -step, 1 - end), hi = FirstAtLeast(-start, -step, 1) - 1;
        else if (start >= 0 && start < end)
            return;
        else
            lo = 1, hi = 0;
        *first = std::max(*first, lo);
        *last = std::min(*last, hi);
    }
};
} // namespace

// The root is kept as a plain pointer that this class does not delete; it may be null, as it is
// for the temporary surface in CreateFromImage.
CKitSurface::CKitSurface(CKitRoot* root) : m_pRoot(root) {}

CKitSurface::~CKitSurface() = default;

HRESULT CKitSurface::CreateSurface(DWORD /*flags*/, LONG width, LONG height)
{
    return Allocate(width, height, true);
}

HRESULT CKitSurface::CreateSurfaceToFill(LONG width, LONG height)
{
    return Allocate(width, height, false);
}

HRESULT CKitSurface::Allocate(LONG width, LONG height, bool clear)
{
    // The old pixels go before the size is checked, so a refused size also leaves the surface
    // empty. Callers that must keep the old picture build the new one in another surface first.
    ReleaseSurface();
    // Both limits are needed: 16384 x 16384 passes the limit on each side but has 268,435,456
    // pixels, above the 16,777,216 allowed. The product is taken in 64 bits.
    if (width <= 0 || height <= 0 || width > KIT_MAX_DIMENSION || height > KIT_MAX_DIMENSION ||
        (int64_t)width * height > KIT_MAX_PIXELS)
        return E_INVALIDARG;
    // One pixel more than the surface holds: a wide loop reads 32 bits at a pixel, the last one too.
    size_t count = (size_t)width * height + 1;
    m_pPixels.reset(clear ? new (std::nothrow) WORD[count]() : new (std::nothrow) WORD[count]);
    if (!m_pPixels)
        return E_OUTOFMEMORY;
    // The spare pixel is set even when the rest is left unset, so a wide read at the last pixel
    // finds a defined value.
    m_pPixels[count - 1] = 0;
    m_nWidth = width;
    m_nHeight = height;
    return S_OK;
}

HRESULT CKitSurface::CreateFromImage(const void* data, size_t size, DWORD flags)
{
    if (!data || size == 0)
        return E_INVALIDARG;
    // Decoding goes into a temporary surface and the pixels are taken over only on success, which
    // is what keeps the old picture when the data is bad.
    CKitSurface decoded;
    HRESULT hr = KitDecodeImage((const BYTE*)data, size, flags, &decoded);
    if (FAILED(hr))
        return hr;
    TakePixels(&decoded);
    return S_OK;
}

HRESULT CKitSurface::CreateFromFile(const WCHAR* path, DWORD flags)
{
    if (!path)
        return E_INVALIDARG;
    std::vector<BYTE> data;
    HRESULT hr = SysFileReadAll(path, (int64_t)KIT_MAX_PIXELS * 8, data);
    if (FAILED(hr))
        return hr;
    return CreateFromImage(data.data(), data.size(), flags);
}

HRESULT CKitSurface::CopySurface(const CKitSurface* source)
{
    if (!source || !source->HasPixels())
        return E_INVALIDARG;
    // This test must come before the allocation, which would otherwise release the very pixels
    // about to be copied.
    if (source == this)
        return S_OK;
    // Leaving the pixels unset is fine here because the copy below writes all of them. If the
    // allocation fails, the previous picture is already gone.
    HRESULT hr = CreateSurfaceToFill(source->m_nWidth, source->m_nHeight);
    if (FAILED(hr))
        return hr;
    std::memcpy(m_pPixels.get(), source->m_pPixels.get(), (size_t)m_nWidth * m_nHeight * sizeof(WORD));
    return S_OK;
}

void CKitSurface::ReleaseSurface()
{
    m_pPixels.reset();
    m_nWidth = 0;
    m_nHeight = 0;
    // Locks end with the pixels: an Unlock that comes after a release or a new allocation returns
    // ERR_FAILED, and pointers handed out by Lock no longer hold.
    m_nLocks = 0;
}

void CKitSurface::TakePixels(CKitSurface* other)
{
    // Without this test the release at the end would drop the pixels that had just been moved onto
    // themselves.
    if (other == this)
        return;
    m_pPixels = std::move(other->m_pPixels);
    m_nWidth = other->m_nWidth;
    m_nHeight = other->m_nHeight;
    m_nLocks = 0;
    other->ReleaseSurface();
}

HRESULT CKitSurface::SetColorKey(COLORREF key)
{
    // The key is kept in the pixel format, so the blits can use it directly and GetColorKey
    // returns the colour as 5:6:5 can hold it, not always the exact one given.
    m_wKey = KitColorTo565(key);
    return S_OK;
}

HRESULT CKitSurface::SetClipper(const RECT* clip)
{
    // The rectangle is stored as given, even if it reaches past the surface. ClipRect cuts it to
    // the current size at each drawing call, so it stays valid when the surface is created again
    // at another size.
    m_bHasClip = clip != nullptr;
    m_rcClip = clip ? *clip : RECT{};
    return S_OK;
}

bool CKitSurface::GetClipper(RECT* clip) const
{
    // A set clip comes back uncut; without one the caller gets the whole surface and a false
    // result.
    if (clip)
        *clip = m_bHasClip ? m_rcClip : RECT{0, 0, m_nWidth, m_nHeight};
    return m_bHasClip;
}

// The area that drawing may write to. It lies inside the pixel buffer or is empty, and this is
// what lets the drawing methods index the buffer without further checks.
RECT CKitSurface::ClipRect() const
{
    RECT bounds{0, 0, m_nWidth, m_nHeight};
    return m_bHasClip ? Intersect(bounds, m_rcClip) : bounds;
}

HRESULT CKitSurface::Lock(KitLockInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    if (!m_pPixels)
        return ERR_FAILED;
    // The count only pairs Lock with Unlock; locks may be nested, and the drawing methods do not
    // look at it.
    ++m_nLocks;
    info->nWidth = m_nWidth;
    info->nHeight = m_nHeight;
    // Both pitches are in bytes: a surface 100 pixels wide gives 2 and 200. Pixels() and the
    // KitSpan calls count in pixels instead.
    info->nXPitch = (LONG)sizeof(WORD);
    info->nYPitch = m_nWidth * (LONG)sizeof(WORD);
    info->pPixels = m_pPixels.get();
    return S_OK;
}

HRESULT CKitSurface::Unlock()
{
    if (m_nLocks <= 0)
        return ERR_FAILED;
    --m_nLocks;
    return S_OK;
}

COLORREF CKitSurface::GetPixel(LONG x, LONG y) const
{
    if (!m_pPixels || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return KIT_NO_PIXEL;
    return Kit565ToColor(m_pPixels[(size_t)y * m_nWidth + x]);
}

// Bresenham's line with one error term for all directions: dx is held positive and dy negative,
// and a step may move x, y or both. From (0,0) to (4,2) it visits (0,0), (1,1), (2,1), (3,2) and
// (4,2).
HRESULT CKitSurface::DrawLine(LONG x1, LONG y1, LONG x2, LONG y2, COLORREF color)
{
    if (!m_pPixels)
        return S_OK;
    RECT clip = ClipRect();
    WORD c = KitColorTo565(color);
    int64_t x = x1, y = y1;
    int64_t dx = std::llabs((int64_t)x2 - x1), dy = -std::llabs((int64_t)y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;)
    {
        // The clip is tested for each point and the ends are not moved, so a clipped line covers
        // the same pixels as the visible part of the whole one.
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            m_pPixels[(size_t)y * m_nWidth + (size_t)x] = c;
        // The test comes after the drawing and before the step, so the end point is included and a
        // line whose ends coincide draws one pixel.
        if (x == x2 && y == y2)
            break;
        int64_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += sy;
        }
    }
    return S_OK;
}

HRESULT CKitSurface::DrawRect(const RECT* rect, COLORREF color)
{
    RECT r = rect ? *rect : RECT{0, 0, m_nWidth, m_nHeight};
    if (r.right <= r.left || r.bottom <= r.top)
        return S_OK;
    // The side edges leave out the corner rows, which the top and bottom edges cover. For a
    // rectangle one or two pixels high the sides come out empty and FillRect skips them; at height
    // 1 the top and bottom are the same row, filled twice with the same opaque colour.
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                     {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    for (const RECT& e : edges)
        FillRect(&e, color);
    return S_OK;
}

HRESULT CKitSurface::FillRect(const RECT* rect, COLORREF color, DWORD flags, const KitEffect* effect)
{
    // The opacity is checked before the pixels, so a bad effect is refused even on an empty
    // surface, while opacity 0 counts as success.
    int opacity = EffectOpacity(flags & KIT_FILL_OPACITY, effect);
    if (opacity < 0)
        return E_INVALIDARG;
    if (opacity == 0 || !m_pPixels)
        return S_OK;
    RECT r = Intersect(rect ? *rect : RECT{0, 0, m_nWidth, m_nHeight}, ClipRect());
    if (r.right <= r.left || r.bottom <= r.top)
        return S_OK;
    KitSpan::FillRect(m_pPixels.get() + (size_t)r.top * m_nWidth + r.left, m_nWidth, r.right - r.left,
                      r.bottom - r.top, KitColorTo565(color), (unsigned)opacity);
    return S_OK;
}

HRESULT CKitSurface::Blt(LONG x, LONG y, const CKitSurface* source, const RECT* sourceRect, DWORD flags,
                         const KitEffect* effect)
{
    if (!source)
        return E_INVALIDARG;
    int opacity = EffectOpacity(flags & KIT_BLT_OPACITY, effect);
    if (opacity < 0 || ((flags & KIT_BLT_COLORFILL) && !effect))
        return E_INVALIDARG;
    if (opacity == 0 || !m_pPixels || !source->m_pPixels)
        return S_OK;
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, source->m_nWidth, source->m_nHeight};
    // The position and the source corner start as a pair, and each cut keeps them matched. With x
    // 10 and a source rectangle from -2 to 6, the cut to the source moves the destination to 12,
    // the source to 0 and the length from 8 to 6.
    Axis ax{{x, sr.left, 0}, (int64_t)sr.right - sr.left};
    Axis ay{{y, sr.top, 0}, (int64_t)sr.bottom - sr.top};
    ax.Cut(SRC, 0, source->m_nWidth);
    ay.Cut(SRC, 0, source->m_nHeight);
    RECT clip = ClipRect();
    ax.Cut(DST, clip.left, clip.right);
    ay.Cut(DST, clip.top, clip.bottom);
    if (ax.n <= 0 || ay.n <= 0)
        return S_OK;

    std::vector<WORD> copy;
    const WORD* src = Detach(source, this, copy);
    DWORD spanFlags = flags & (KIT_BLT_KEYSRC | KIT_BLT_COLORFILL | KIT_BLT_OPACITY);
    WORD color = (flags & KIT_BLT_COLORFILL) ? KitColorTo565(effect->crColor) : 0;
    int n = (int)ax.n;
    // A length equal to both widths means that both x offsets are 0 after the cuts, so the rows
    // follow each other without gaps in both buffers. With any flag set the pixels have to be
    // looked at one by one, so the block copy is not used.
    if (spanFlags == 0 && n == m_nWidth && n == source->m_nWidth)
    {
        // Whole rows on both sides: one block.
        std::memmove(m_pPixels.get() + (size_t)ay.off[DST] * m_nWidth, src + (size_t)ay.off[SRC] * n,
                     (size_t)n * (size_t)ay.n * sizeof(WORD));
        return S_OK;
    }
    // The key is the source's own, not that of the surface drawn on.
    KitSpan::BlitRect(m_pPixels.get() + (size_t)ay.off[DST] * m_nWidth + ax.off[DST], m_nWidth,
                      src + (size_t)ay.off[SRC] * source->m_nWidth + ax.off[SRC], source->m_nWidth, n,
                      (int)ay.n, spanFlags, source->m_wKey, color, (unsigned)opacity);
    return S_OK;
}

HRESULT CKitSurface::AlphaBlt(LONG x, LONG y, const CKitSurface* source, const RECT* sourceRect,
                              const CKitSurface* alpha, const RECT* alphaRect, DWORD flags,
                              const KitEffect* effect)
{
    if (!source || !alpha)
        return E_INVALIDARG;
    int opacity = EffectOpacity(flags & KIT_ALPHA_OPACITY, effect);
    if (opacity < 0)
        return E_INVALIDARG;
    if (opacity == 0 || !m_pPixels || !source->m_pPixels || !alpha->m_pPixels)
        return S_OK;
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, source->m_nWidth, source->m_nHeight};
    RECT ar = alphaRect ? *alphaRect : RECT{0, 0, alpha->m_nWidth, alpha->m_nHeight};
    // The length starts as the smaller of the two: a source 32 wide with a mask 20 wide draws 20
    // columns. All three offsets then move together, so each source pixel keeps its mask pixel
    // whichever side is cut.
    Axis ax{{x, sr.left, ar.left}, std::min((int64_t)sr.right - sr.left, (int64_t)ar.right - ar.left)};
    Axis ay{{y, sr.top, ar.top}, std::min((int64_t)sr.bottom - sr.top, (int64_t)ar.bottom - ar.top)};
    ax.Cut(SRC, 0, source->m_nWidth);
    ay.Cut(SRC, 0, source->m_nHeight);
    ax.Cut(MASK, 0, alpha->m_nWidth);
    ay.Cut(MASK, 0, alpha->m_nHeight);
    RECT clip = ClipRect();
    ax.Cut(DST, clip.left, clip.right);
    ay.Cut(DST, clip.top, clip.bottom);
    if (ax.n <= 0 || ay.n <= 0)
        return S_OK;

    // Two separate copies, since the source, the mask or both may be this surface.
    std::vector<WORD> sourceCopy, alphaCopy;
    const WORD* src = Detach(source, this, sourceCopy);
    const WORD* mask = Detach(alpha, this, alphaCopy);
    // Neither colour key is passed on, so pixels of the key colour are drawn like the others, as
    // the mask says.
    KitSpan::AlphaRect(m_pPixels.get() + (size_t)ay.off[DST] * m_nWidth + ax.off[DST], m_nWidth,
                       src + (size_t)ay.off[SRC] * source->m_nWidth + ax.off[SRC], source->m_nWidth,
                       mask + (size_t)ay.off[MASK] * alpha->m_nWidth + ax.off[MASK], alpha->m_nWidth,
                       (int)ax.n, (int)ay.n, (unsigned)opacity);
    return S_OK;
}

HRESULT CKitSurface::StretchBlt(const RECT* destRect, const CKitSurface* source, const RECT* sourceRect,
                                DWORD flags, const KitEffect* effect)
{
    if (!source)
        return E_INVALIDARG;
    // Compared with the whole flag value, so that if the flag has several bits, all of them must
    // be set.
    bool rotate = (flags & KIT_BLT_ROTATE) == KIT_BLT_ROTATE;
    int opacity = EffectOpacity(flags & KIT_BLT_OPACITY, effect);
    if (opacity < 0 || ((flags & KIT_BLT_COLORFILL) && !effect) || (rotate && !effect))
        return E_INVALIDARG;
    if (opacity == 0 || !m_pPixels || !source->m_pPixels)
        return S_OK;
    WORD color = (flags & KIT_BLT_COLORFILL) ? KitColorTo565(effect->crColor) : 0;
    // A turn is dealt with before the sizes are compared, because a turned source keeps its own
    // size and the destination rectangle serves only as origin and limit.
    if (rotate)
        return RotateBlt(destRect, source, sourceRect, flags, effect, color, (unsigned)opacity);

    // The source is cut before the scale is worked out, so a source rectangle reaching outside has
    // its remaining part stretched over the whole destination. Blt instead leaves the matching
    // destination pixels alone.
    RECT sr = Intersect(sourceRect ? *sourceRect : RECT{0, 0, source->m_nWidth, source->m_nHeight},
                        RECT{0, 0, source->m_nWidth, source->m_nHeight});
    RECT dr = destRect ? *destRect : RECT{0, 0, m_nWidth, m_nHeight};
    int64_t sw = (int64_t)sr.right - sr.left, sh = (int64_t)sr.bottom - sr.top;
    int64_t dw = (int64_t)dr.right - dr.left, dh = (int64_t)dr.bottom - dr.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return S_OK;
    if (sw == dw && sh == dh)
        return Blt(dr.left, dr.top, source, &sr, flags, effect);

    RECT vis = Intersect(dr, ClipRect());
    if (vis.right <= vis.left || vis.bottom <= vis.top)
        return S_OK;
    int n = vis.right - vis.left;
    // Each destination pixel centre maps to the source pixel under it.
    std::vector<int> columns((size_t)n);
    // The position is counted from dr and not from the visible part, so clipping does not shift
    // the picture. With 4 source columns on 8 destination columns, i = 0, 1, 2 and 7 give 4/16,
    // 12/16, 20/16 and 60/16, that is columns 0, 0, 1 and 3. The centre of the last pixel still
    // falls below sw, so the index stays inside the source.
    for (int i = 0; i < n; ++i)
        columns[(size_t)i] = (int)(sr.left + ((2 * ((int64_t)vis.left - dr.left + i) + 1) * sw) / (2 * dw));
    std::vector<WORD> copy, row((size_t)n);
    const WORD* src = Detach(source, this, copy);
    DWORD spanFlags = flags & (KIT_BLT_KEYSRC | KIT_BLT_COLORFILL | KIT_BLT_OPACITY);
    for (LONG y = vis.top; y < vis.bottom; ++y)
    {
        int64_t sy = sr.top + ((2 * ((int64_t)y - dr.top) + 1) * sh) / (2 * dh);
        const WORD* s = src + (size_t)sy * source->m_nWidth;
        // The stretched row is gathered first, so the key, fill colour and opacity are applied by
        // the same span loop as for an unscaled row.
        for (int i = 0; i < n; ++i)
            row[(size_t)i] = s[columns[(size_t)i]];
        KitSpan::Blit(m_pPixels.get() + (size_t)y * m_nWidth + vis.left, row.data(), n, spanFlags,
                      source->m_wKey, color, (unsigned)opacity);
    }
    return S_OK;
}

HRESULT CKitSurface::RotateBlt(const RECT* destRect, const CKitSurface* source, const RECT* sourceRect,
                               DWORD flags, const KitEffect* effect, WORD color, unsigned opacity)
{
    RECT sr = Intersect(sourceRect ? *sourceRect : RECT{0, 0, source->m_nWidth, source->m_nHeight},
                        RECT{0, 0, source->m_nWidth, source->m_nHeight});
    int64_t w = (int64_t)sr.right - sr.left, h = (int64_t)sr.bottom - sr.top;
    if (w <= 0 || h <= 0)
        return S_OK;
    RECT dr = destRect ? *destRect : RECT{0, 0, m_nWidth, m_nHeight};
    RECT vis = Intersect(dr, ClipRect());
    if (vis.right <= vis.left || vis.bottom <= vis.top)
        return S_OK;

    // The turn in 16.16 fixed point, exact at quarter turns.
    int64_t cs, sn;
    // The angle is in hundredths of a degree, brought into 0..35999. The remainder of a negative
    // number is negative in C++, so -9000 becomes 27000 here. At 9000 a source point to the right
    // of the centre lands below it.
    LONG angle = effect->nAngle % 36000;
    if (angle < 0)
        angle += 36000;
    switch (angle)
    {
    case 0:
        cs = 65536, sn = 0;
        break;
    case 9000:
        cs = 0, sn = 65536;
        break;
    case 18000:
        cs = -65536, sn = 0;
        break;
    case 27000:
        cs = 0, sn = -65536;
        break;
    default: {
        double rad = angle * (3.14159265358979323846 / 18000.0);
        cs = std::llround(std::cos(rad) * 65536.0);
        sn = std::llround(std::sin(rad) * 65536.0);
    }
    }

    // Twice the source centre in destination coordinates (an integer).
    int64_t left = (int64_t)dr.left + effect->ptCenter.x - (w >> 1);
    int64_t top = (int64_t)dr.top + effect->ptCenter.y - (h >> 1);
    // Doubling keeps half pixels whole. With the centre at 10, a width of 4 gives left 8 and cx2
    // 20, while a width of 5 gives left 8 and cx2 21, the middle of pixel 10.
    int64_t cx2 = 2 * left + w, cy2 = 2 * top + h;

    // Bounding box of the turned source, with a pixel of slack.
    double ex = (w * std::fabs((double)cs) + h * std::fabs((double)sn)) / 131072.0 + 1;
    double ey = (w * std::fabs((double)sn) + h * std::fabs((double)cs)) / 131072.0 + 1;
    // The box only saves work, as the exact edges are found row by row; cutting it to vis is what
    // keeps the writes inside the destination rectangle and the clip.
    int64_t x0 = std::max<int64_t>(vis.left, (int64_t)std::floor(cx2 / 2.0 - ex));
    int64_t x1 = std::min<int64_t>(vis.right, (int64_t)std::ceil(cx2 / 2.0 + ex));
    int64_t y0 = std::max<int64_t>(vis.top, (int64_t)std::floor(cy2 / 2.0 - ey));
    int64_t y1 = std::min<int64_t>(vis.bottom, (int64_t)std::ceil(cy2 / 2.0 + ey));
    if (x0 >= x1 || y0 >= y1)
        return S_OK;

    // For a destination pixel centre p (relative to the centre, doubled) the source point is
    // u = p.x cos + p.y sin + w/2, v = p.y cos - p.x sin + h/2; U and V hold 2u and 2v in 16.16.
    const int64_t du = 2 * cs, dv = -2 * sn;
    // A doubled coordinate in 16.16 is in range below 2w * 65536, which is w << 17. At a width of
    // 16384 that is 2,147,483,648, one more than a signed 32-bit number holds, hence 64 bits
    // throughout.
    const Steps across(du, w << 17), down(dv, h << 17);
    DWORD spanFlags = flags & (KIT_BLT_KEYSRC | KIT_BLT_COLORFILL | KIT_BLT_OPACITY);
    std::vector<WORD> copy, row(spanFlags ? (size_t)(x1 - x0) : 0);
    // Points at the corner of the cut source rectangle, because u and v are counted from there.
    const WORD* corner = Detach(source, this, copy) + (size_t)sr.top * source->m_nWidth + sr.left;
    for (int64_t y = y0; y < y1; ++y)
    {
        int64_t py = 2 * y + 1 - cy2;
        int64_t px = 2 * x0 + 1 - cx2;
        // With angle 0, w 4 and cx2 20, the pixel at x = 8 has px -3, so u is (-3 + 4) * 65536: a
        // doubled coordinate of 1, the centre of source column 0.
        int64_t u = px * cs + py * sn + (w << 16);
        int64_t v = py * cs - px * sn + (h << 16);
        // The covered pixels of a row are one run: the turned source is convex.
        int64_t first = 0, last = x1 - x0 - 1;
        // Each call only shrinks the run, so what remains has both source coordinates in range and
        // the row loop needs no test per pixel.
        across.Narrow(u, &first, &last);
        down.Narrow(v, &first, &last);
        if (first > last)
            continue;
        const int64_t ui = u + first * du, vi = v + first * dv;
        const int n = (int)(last - first + 1);
        WORD* out = m_pPixels.get() + (size_t)y * m_nWidth + (size_t)(x0 + first);
        // Without flags the source pixels go straight to the destination.
        WORD* pick = spanFlags ? row.data() : out;
        KitSpan::TurnedRow(pick, corner, source->m_nWidth, ui, vi, du, dv, n);
        if (spanFlags)
            KitSpan::Blit(out, row.data(), n, spanFlags, source->m_wKey, color, opacity);
    }
    return S_OK;
}

HRESULT CKitSurface::DrawText(LONG x, LONG y, const WCHAR* text, const CKitFont* font, DWORD align,
                              const void* /*reserved*/, DWORD flags, const KitEffect* effect)
{
    if (!text || !font)
        return E_INVALIDARG;
    // Centring wins when both flags are set. The half is a whole-number division, so a string 7
    // wide starts 3 to the left of x.
    if (align & KIT_TEXT_CENTER)
        x -= font->GetStringWidth(text) / 2;
    else if (align & KIT_TEXT_RIGHT)
        x -= font->GetStringWidth(text);
    // The font is itself the source surface, so its key makes the glyph background transparent;
    // flags other than these are dropped.
    DWORD glyphFlags = KIT_BLT_KEYSRC | (flags & (KIT_BLT_COLORFILL | KIT_BLT_OPACITY));
    LONG spacing = font->GetSpacing();
    for (const WCHAR* p = text; *p; ++p)
    {
        RECT glyph;
        if (font->GetGlyph(*p, &glyph))
        {
            HRESULT hr = Blt(x, y, font, &glyph, glyphFlags, effect);
            if (FAILED(hr))
                return hr;
            x += glyph.right - glyph.left;
        }
        // Added after every character, including one without a glyph, which draws nothing and
        // moves on by the spacing alone.
        x += spacing;
    }
    return S_OK;
}
