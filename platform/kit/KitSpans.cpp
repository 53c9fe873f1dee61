#include "KitSpans.h"

#include "KitTypes.h"

#include <cstring>

namespace
{
template <bool KEY, bool COLOR, bool BLEND>
void BlitT(WORD* dst, const WORD* src, int n, WORD key, WORD color, unsigned o)
{
    for (int i = 0; i < n; ++i)
    {
        WORD s = src[i];
        if (KEY && s == key)
            continue;
        if (COLOR)
            s = color;
        dst[i] = BLEND ? KitBlend565(s, dst[i], o) : s;
    }
}
} // namespace

namespace KitSpan
{
void Blit(WORD* dst, const WORD* src, int n, DWORD flags, WORD key, WORD color, unsigned opacity)
{
    if (n <= 0)
        return;
    bool blend = (flags & KIT_BLT_OPACITY) && opacity < 255;
    switch ((flags & (KIT_BLT_KEYSRC | KIT_BLT_COLORFILL)) | (blend ? KIT_BLT_OPACITY : 0))
    {
    case 0:
        if (dst != src)
            std::memcpy(dst, src, (size_t)n * sizeof(WORD));
        break;
    case KIT_BLT_KEYSRC:
        BlitT<true, false, false>(dst, src, n, key, color, opacity);
        break;
    case KIT_BLT_COLORFILL:
        Fill(dst, n, color);
        break;
    case KIT_BLT_KEYSRC | KIT_BLT_COLORFILL:
        BlitT<true, true, false>(dst, src, n, key, color, opacity);
        break;
    case KIT_BLT_OPACITY:
        BlitT<false, false, true>(dst, src, n, key, color, opacity);
        break;
    case KIT_BLT_KEYSRC | KIT_BLT_OPACITY:
        BlitT<true, false, true>(dst, src, n, key, color, opacity);
        break;
    case KIT_BLT_COLORFILL | KIT_BLT_OPACITY:
        FillBlend(dst, n, color, opacity);
        break;
    default:
        BlitT<true, true, true>(dst, src, n, key, color, opacity);
        break;
    }
}

void Fill(WORD* dst, int n, WORD color)
{
    for (int i = 0; i < n; ++i)
        dst[i] = color;
}

void FillBlend(WORD* dst, int n, WORD color, unsigned opacity)
{
    for (int i = 0; i < n; ++i)
        dst[i] = KitBlend565(color, dst[i], opacity);
}

void AlphaBlit(WORD* dst, const WORD* src, const WORD* mask, int n, unsigned opacity)
{
    for (int i = 0; i < n; ++i)
    {
        unsigned a = KitMaskAlpha(mask[i]);
        if (opacity < 255)
            a = KitDiv255(a * opacity);
        dst[i] = KitBlend565(src[i], dst[i], a);
    }
}
} // namespace KitSpan
