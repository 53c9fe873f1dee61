#include "platform/kit/KitSpans.h"

#include "platform/kit/KitTypes.h"

#include <algorithm>
#include <cstring>

// The row loops work on groups of pixels held in vectors: 8 pixels (16 bytes) everywhere, and 16 pixels
// (32 bytes) on x86 processors with AVX2, picked once at run time. Each channel is blended in its own
// 16-bit lane, exactly as KitBlend565 does. What a wider loop leaves over goes to the narrower one, and
// from there to single pixels.

#pragma GCC diagnostic ignored "-Wpsabi" // 32-byte vectors only ever live inside the AVX2 functions

namespace
{
typedef WORD V8 __attribute__((vector_size(16)));
typedef uint64_t Q8 __attribute__((vector_size(16)));
typedef WORD V16 __attribute__((vector_size(32)));
typedef uint64_t Q16 __attribute__((vector_size(32)));

#define KIT_INLINE [[gnu::always_inline]] inline

template <class V>
constexpr int LANES = sizeof(V) / sizeof(WORD);

template <class V>
KIT_INLINE V Load(const WORD* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
KIT_INLINE void Store(WORD* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}

template <class V>
KIT_INLINE V Splat(unsigned x)
{
    return V{} + (WORD)x;
}

// Whether every lane is 0.
template <class V, class Q>
KIT_INLINE bool AllZero(const V& v)
{
    Q q = (Q)v;
    uint64_t any = 0;
    for (unsigned i = 0; i < sizeof(Q) / 8; ++i)
        any |= q[i];
    return any == 0;
}

// Rounded x / 255 where x already holds the rounding 128 (x <= 255 * 63 + 128).
template <class V>
KIT_INLINE V Div255(const V& x)
{
    return (x + (x >> 8)) >> 8;
}

template <class V>
KIT_INLINE V Blend(const V& s, const V& d, const V& a)
{
    V ia = 255 - a;
    V r = Div255<V>((s >> 11) * a + (d >> 11) * ia + 128);
    V g = Div255<V>(((s >> 5) & 63) * a + ((d >> 5) & 63) * ia + 128);
    V b = Div255<V>((s & 31) * a + (d & 31) * ia + 128);
    return (r << 11) | (g << 5) | b;
}

// Pixels equal to the key keep the destination.
template <class V>
KIT_INLINE V Keyed(const V& s, const V& d, WORD key)
{
    V hole = (V)(s == key);
    return (hole & d) | (~hole & s);
}

template <bool KEY, bool COLOR, bool BLEND>
void BlitPixels(WORD* dst, const WORD* src, int n, WORD key, WORD color, unsigned o)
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

// The keyed copy of a row. The last group may overlap the one before it: a keyed copy gives every pixel
// the same value either way. It is worked out from the untouched row first and stored last, so no load
// reads a pixel just written (which would stall).
template <class V>
KIT_INLINE void KeyRow(WORD* dst, const WORD* src, int n, WORD key)
{
    constexpr int N = LANES<V>;
    V tail = Keyed<V>(Load<V>(src + n - N), Load<V>(dst + n - N), key);
    for (int i = 0; i + N <= n; i += N)
        Store(dst + i, Keyed<V>(Load<V>(src + i), Load<V>(dst + i), key));
    Store(dst + n - N, tail);
}

// A blend of the source (or of the colour), optionally keyed; returns the pixels done.
template <class V, bool KEY, bool COLOR>
KIT_INLINE int BlendRow(WORD* dst, const WORD* src, int n, WORD key, WORD color, unsigned o)
{
    constexpr int N = LANES<V>;
    const V a = Splat<V>(o), c = Splat<V>(color);
    int i = 0;
    for (; i + N <= n; i += N)
    {
        V s = Load<V>(src + i), d = Load<V>(dst + i);
        V out = Blend<V>(COLOR ? c : s, d, a);
        if (KEY)
        {
            V hole = (V)(s == key);
            out = (hole & d) | (~hole & out);
        }
        Store(dst + i, out);
    }
    return i;
}

// The colour's share is the same for every pixel; returns the pixels done.
template <class V>
KIT_INLINE int FillBlendRow(WORD* dst, int n, WORD color, unsigned o)
{
    constexpr int N = LANES<V>;
    const V ia = Splat<V>(255 - o);
    const V kr = Splat<V>((color >> 11) * o + 128), kg = Splat<V>(((color >> 5) & 63) * o + 128),
            kb = Splat<V>((color & 31) * o + 128);
    int i = 0;
    for (; i + N <= n; i += N)
    {
        V d = Load<V>(dst + i);
        V r = Div255<V>((d >> 11) * ia + kr);
        V g = Div255<V>(((d >> 5) & 63) * ia + kg);
        V b = Div255<V>((d & 31) * ia + kb);
        Store(dst + i, (r << 11) | (g << 5) | b);
    }
    return i;
}

// Through the green channel of the mask: groups that are fully clear are skipped and fully covered
// ones copied. Returns the pixels done.
template <class V, class Q>
KIT_INLINE int AlphaRow(WORD* dst, const WORD* src, const WORD* mask, int n, unsigned o)
{
    constexpr int N = LANES<V>;
    const V opacity = Splat<V>(o);
    int i = 0;
    for (; i + N <= n; i += N)
    {
        V g6 = (Load<V>(mask + i) >> 5) & 63;
        if (AllZero<V, Q>(g6))
            continue;
        if (o == 255 && AllZero<V, Q>(g6 ^ 63))
        {
            Store(dst + i, Load<V>(src + i));
            continue;
        }
        V a = (g6 << 2) | (g6 >> 4);
        if (o < 255)
            a = Div255<V>(a * opacity + 128);
        Store(dst + i, Blend<V>(Load<V>(src + i), Load<V>(dst + i), a));
    }
    return i;
}

// --- whole rectangles: a vector type V for the rows, narrower groups and single pixels for the rest

template <class V>
KIT_INLINE void KeyRect(WORD* dst, int dp, const WORD* src, int sp, int w, int h, WORD key)
{
    for (int y = 0; y < h; ++y)
        KeyRow<V>(dst + (size_t)y * dp, src + (size_t)y * sp, w, key);
}

template <class V, bool KEY, bool COLOR>
KIT_INLINE void BlendRect(WORD* dst, int dp, const WORD* src, int sp, int w, int h, WORD key, WORD color,
                          unsigned o)
{
    for (int y = 0; y < h; ++y)
    {
        WORD* d = dst + (size_t)y * dp;
        const WORD* s = src + (size_t)y * sp;
        int i = BlendRow<V, KEY, COLOR>(d, s, w, key, color, o);
        if constexpr (LANES < V >> LANES<V8>)
            i += BlendRow<V8, KEY, COLOR>(d + i, s + i, w - i, key, color, o);
        BlitPixels<KEY, COLOR, true>(d + i, s + i, w - i, key, color, o);
    }
}

template <class V>
KIT_INLINE void FillBlendRect(WORD* dst, int dp, int w, int h, WORD color, unsigned o)
{
    for (int y = 0; y < h; ++y)
    {
        WORD* d = dst + (size_t)y * dp;
        int i = FillBlendRow<V>(d, w, color, o);
        if constexpr (LANES < V >> LANES<V8>)
            i += FillBlendRow<V8>(d + i, w - i, color, o);
        for (; i < w; ++i)
            d[i] = KitBlend565(color, d[i], o);
    }
}

template <class V, class Q>
KIT_INLINE void AlphaRectT(WORD* dst, int dp, const WORD* src, int sp, const WORD* mask, int mp, int w, int h,
                           unsigned o)
{
    for (int y = 0; y < h; ++y)
    {
        WORD* d = dst + (size_t)y * dp;
        const WORD* s = src + (size_t)y * sp;
        const WORD* m = mask + (size_t)y * mp;
        int i = AlphaRow<V, Q>(d, s, m, w, o);
        if constexpr (LANES < V >> LANES<V8>)
            i += AlphaRow<V8, Q8>(d + i, s + i, m + i, w - i, o);
        for (; i < w; ++i)
        {
            unsigned a = KitMaskAlpha(m[i]);
            if (o < 255)
                a = KitDiv255(a * o);
            d[i] = KitBlend565(s[i], d[i], a);
        }
    }
}

// Every loop in two widths: 8 pixels on every processor, 16 where x86 processors have AVX2.
#define KIT_KERNELS(V, Q, ATTR, SUFFIX)                                                                      \
    ATTR void KeyRect##SUFFIX(WORD* d, int dp, const WORD* s, int sp, int w, int h, WORD key)                \
    {                                                                                                        \
        KeyRect<V>(d, dp, s, sp, w, h, key);                                                                 \
    }                                                                                                        \
    template <bool KEY, bool COLOR>                                                                          \
    ATTR void BlendRect##SUFFIX(WORD* d, int dp, const WORD* s, int sp, int w, int h, WORD key, WORD color,  \
                                unsigned o)                                                                  \
    {                                                                                                        \
        BlendRect<V, KEY, COLOR>(d, dp, s, sp, w, h, key, color, o);                                         \
    }                                                                                                        \
    ATTR void FillBlendRect##SUFFIX(WORD* d, int dp, int w, int h, WORD color, unsigned o)                   \
    {                                                                                                        \
        FillBlendRect<V>(d, dp, w, h, color, o);                                                             \
    }                                                                                                        \
    ATTR void AlphaRect##SUFFIX(WORD* d, int dp, const WORD* s, int sp, const WORD* m, int mp, int w, int h, \
                                unsigned o)                                                                  \
    {                                                                                                        \
        AlphaRectT<V, Q>(d, dp, s, sp, m, mp, w, h, o);                                                      \
    }

KIT_KERNELS(V8, Q8, , 8)

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_WIDE 1
KIT_KERNELS(V16, Q16, __attribute__((target("avx2"))), 16)

bool g_bUseWide = true;

bool Wide()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available && g_bUseWide;
}
#else
#define KIT_WIDE 0
#endif

// The vector loops need at least a group per row; narrower rectangles go pixel by pixel.
template <bool KEY, bool COLOR>
void BlendRectAny(WORD* d, int dp, const WORD* s, int sp, int w, int h, WORD key, WORD color, unsigned o)
{
#if KIT_WIDE
    if (Wide())
        return BlendRect16<KEY, COLOR>(d, dp, s, sp, w, h, key, color, o);
#endif
    BlendRect8<KEY, COLOR>(d, dp, s, sp, w, h, key, color, o);
}
} // namespace

namespace KitSpan
{
void BlitRect(WORD* dst, int dstPitch, const WORD* src, int srcPitch, int width, int height, DWORD flags,
              WORD key, WORD color, unsigned opacity)
{
    if (width <= 0 || height <= 0)
        return;
    bool blend = (flags & KIT_BLT_OPACITY) && opacity < 255;
    switch ((flags & (KIT_BLT_KEYSRC | KIT_BLT_COLORFILL)) | (blend ? KIT_BLT_OPACITY : 0))
    {
    case 0:
        for (int y = 0; y < height; ++y)
            if (dst + (size_t)y * dstPitch != src + (size_t)y * srcPitch)
                std::memcpy(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch,
                            (size_t)width * sizeof(WORD));
        break;
    case KIT_BLT_KEYSRC:
        if (width < LANES<V8>)
        {
            for (int y = 0; y < height; ++y)
                BlitPixels<true, false, false>(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, width,
                                               key, 0, 255);
            break;
        }
#if KIT_WIDE
        if (Wide() && width >= LANES<V16>)
            return KeyRect16(dst, dstPitch, src, srcPitch, width, height, key);
#endif
        KeyRect8(dst, dstPitch, src, srcPitch, width, height, key);
        break;
    case KIT_BLT_COLORFILL:
        FillRect(dst, dstPitch, width, height, color, 255);
        break;
    case KIT_BLT_KEYSRC | KIT_BLT_COLORFILL:
        for (int y = 0; y < height; ++y)
            BlitPixels<true, true, false>(dst + (size_t)y * dstPitch, src + (size_t)y * srcPitch, width, key,
                                          color, 255);
        break;
    case KIT_BLT_OPACITY:
        BlendRectAny<false, false>(dst, dstPitch, src, srcPitch, width, height, key, color, opacity);
        break;
    case KIT_BLT_KEYSRC | KIT_BLT_OPACITY:
        BlendRectAny<true, false>(dst, dstPitch, src, srcPitch, width, height, key, color, opacity);
        break;
    case KIT_BLT_COLORFILL | KIT_BLT_OPACITY:
        FillRect(dst, dstPitch, width, height, color, opacity);
        break;
    default:
        BlendRectAny<true, true>(dst, dstPitch, src, srcPitch, width, height, key, color, opacity);
        break;
    }
}

void FillRect(WORD* dst, int pitch, int width, int height, WORD color, unsigned opacity)
{
    if (width <= 0 || height <= 0 || opacity == 0)
        return;
    if (opacity >= 255)
    {
        for (int y = 0; y < height; ++y)
            std::fill_n(dst + (size_t)y * pitch, width, color);
        return;
    }
#if KIT_WIDE
    if (Wide())
        return FillBlendRect16(dst, pitch, width, height, color, opacity);
#endif
    FillBlendRect8(dst, pitch, width, height, color, opacity);
}

void AlphaRect(WORD* dst, int dstPitch, const WORD* src, int srcPitch, const WORD* mask, int maskPitch,
               int width, int height, unsigned opacity)
{
    if (width <= 0 || height <= 0)
        return;
#if KIT_WIDE
    if (Wide())
        return AlphaRect16(dst, dstPitch, src, srcPitch, mask, maskPitch, width, height, opacity);
#endif
    AlphaRect8(dst, dstPitch, src, srcPitch, mask, maskPitch, width, height, opacity);
}

void UseWideLoops(bool use)
{
#if KIT_WIDE
    g_bUseWide = use;
#else
    (void)use;
#endif
}
} // namespace KitSpan
