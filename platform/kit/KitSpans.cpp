#include "platform/kit/KitSpans.h"

#include "platform/kit/KitTypes.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIT_X86 1
#define KIT_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define KIT_X86 0
#endif

// The row loops work on groups of pixels held in vectors: 8 pixels (16 bytes) everywhere, and 16 pixels
// (32 bytes) on x86 processors with AVX2, picked once at run time. Each channel is blended in its own
// 16-bit lane, exactly as KitBlend565 does. Where a row is at least a group wide, the keyed copy, the
// fill and the blend through a mask end on a last group that may overlap the one before it; the other
// loops leave what is over to the narrower loop, and from there to single pixels.

#pragma GCC diagnostic ignored "-Wpsabi" // 32-byte vectors only ever live inside the AVX2 functions

namespace
{
typedef WORD V8 __attribute__((vector_size(16)));
typedef WORD V16 __attribute__((vector_size(32)));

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

// Tests of whole groups and the division by 255, which x86 processors do in one or two instructions.
// The AVX2 forms are not forced inline and take and give their vectors by reference: they are called
// only from loops that are inlined into the AVX2 functions, which then take them in too.
#if KIT_X86
// Whether v & m is 0 in every lane.
KIT_INLINE bool NoBits(const V8& v, const V8& m)
{
    __m128i zero = _mm_cmpeq_epi16(_mm_and_si128((__m128i)v, (__m128i)m), _mm_setzero_si128());
    return _mm_movemask_epi8(zero) == 0xFFFF;
}
// Whether every lane of v holds all the bits of m.
KIT_INLINE bool AllBits(const V8& v, const V8& m)
{
    return NoBits(~v, m);
}
// x / 255 rounded, for x holding the rounding 128 already: (x + (x >> 8)) >> 8, which for every
// 16-bit x is the high half of x * 257.
KIT_INLINE void Div255InPlace(V8& x)
{
    x = (V8)_mm_mulhi_epu16((__m128i)x, _mm_set1_epi16(257));
}
KIT_AVX2 inline bool NoBits(const V16& v, const V16& m)
{
    return _mm256_testz_si256((__m256i)v, (__m256i)m) != 0;
}
KIT_AVX2 inline bool AllBits(const V16& v, const V16& m)
{
    return _mm256_testc_si256((__m256i)v, (__m256i)m) != 0;
}
KIT_AVX2 inline void Div255InPlace(V16& x)
{
    x = (V16)_mm256_mulhi_epu16((__m256i)x, _mm256_set1_epi16(257));
}
#else
template <class V>
KIT_INLINE bool NoBits(const V& v, const V& m)
{
    uint64_t q[sizeof(V) / 8];
    const V both = v & m;
    std::memcpy(q, &both, sizeof q);
    uint64_t any = 0;
    for (uint64_t part : q)
        any |= part;
    return any == 0;
}
template <class V>
KIT_INLINE bool AllBits(const V& v, const V& m)
{
    return NoBits(~v, m);
}
template <class V>
KIT_INLINE void Div255InPlace(V& x)
{
    x = (x + (x >> 8)) >> 8;
}
#endif

// Rounded x / 255 where x already holds the rounding 128 (x <= 255 * 63 + 128).
template <class V>
KIT_INLINE V Div255(const V& x)
{
    V q = x;
    Div255InPlace(q);
    return q;
}

template <class V>
KIT_INLINE V Blend(const V& s, const V& d, const V& a)
{
    V ia = 255 - a;
    V r = Div255((s >> 11) * a + (d >> 11) * ia + 128);
    V g = Div255(((s & 0x07E0) >> 5) * a + ((d & 0x07E0) >> 5) * ia + 128);
    V b = Div255((s & 31) * a + (d & 31) * ia + 128);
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

// A row of one colour, at least a group wide; the last group may overlap the one before it.
template <class V>
KIT_INLINE void FillRow(WORD* dst, int n, WORD color)
{
    constexpr int N = LANES<V>;
    const V c = Splat<V>(color);
    for (int i = 0; i < n - N; i += N)
        Store(dst + i, c);
    Store(dst + n - N, c);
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
        V r = Div255((d >> 11) * ia + kr);
        V g = Div255(((d >> 5) & 63) * ia + kg);
        V b = Div255((d & 31) * ia + kb);
        Store(dst + i, (r << 11) | (g << 5) | b);
    }
    return i;
}

// One group through the green channel of the mask, worked out from the pixels as they are: false when the
// mask is fully clear there (nothing to store). At full opacity fully covered groups are the source itself.
template <class V, bool OPAQUE>
KIT_INLINE bool AlphaGroup(const WORD* dst, const WORD* src, const WORD* mask, const V& opacity, V* out)
{
    const V m = Load<V>(mask), green = Splat<V>(0x07E0);
    if (NoBits(m, green))
        return false;
    if (OPAQUE && AllBits(m, green))
    {
        *out = Load<V>(src);
        return true;
    }
    const V g = m & green;
    V a = (g >> 3) | (g >> 9); // KitMaskAlpha
    if (!OPAQUE)
        a = Div255(a * opacity + 128);
    *out = Blend<V>(Load<V>(src), Load<V>(dst), a);
    return true;
}

// A row of at least one group. The last group may overlap the one before it; like the keyed copy it is
// worked out before the row is touched and stored last, so the overlapped pixels are blended once.
template <class V, bool OPAQUE>
KIT_INLINE void AlphaRow(WORD* dst, const WORD* src, const WORD* mask, int n, const V& opacity)
{
    constexpr int N = LANES<V>;
    const int last = n - N;
    V tail;
    bool drawTail = AlphaGroup<V, OPAQUE>(dst + last, src + last, mask + last, opacity, &tail);
    for (int i = 0; i < last; i += N)
    {
        V out;
        if (AlphaGroup<V, OPAQUE>(dst + i, src + i, mask + i, opacity, &out))
            Store(dst + i, out);
    }
    if (drawTail)
        Store(dst + last, tail);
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
KIT_INLINE void FillRectT(WORD* dst, int dp, int w, int h, WORD color)
{
    for (int y = 0; y < h; ++y)
        FillRow<V>(dst + (size_t)y * dp, w, color);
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

// Rows at least a group wide; full opacity has loops of its own.
template <class V, bool OPAQUE>
KIT_INLINE void AlphaRows(WORD* dst, int dp, const WORD* src, int sp, const WORD* mask, int mp, int w, int h,
                          unsigned o)
{
    const V opacity = Splat<V>(o);
    for (int y = 0; y < h; ++y)
        AlphaRow<V, OPAQUE>(dst + (size_t)y * dp, src + (size_t)y * sp, mask + (size_t)y * mp, w, opacity);
}

template <class V>
KIT_INLINE void AlphaRectT(WORD* dst, int dp, const WORD* src, int sp, const WORD* mask, int mp, int w, int h,
                           unsigned o)
{
    if (o == 255)
        AlphaRows<V, true>(dst, dp, src, sp, mask, mp, w, h, o);
    else
        AlphaRows<V, false>(dst, dp, src, sp, mask, mp, w, h, o);
}

// Every loop in two widths: 8 pixels on every processor, 16 where x86 processors have AVX2.
#define KIT_KERNELS(V, ATTR, SUFFIX)                                                                         \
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
    ATTR void FillRect##SUFFIX(WORD* d, int dp, int w, int h, WORD color)                                    \
    {                                                                                                        \
        FillRectT<V>(d, dp, w, h, color);                                                                    \
    }                                                                                                        \
    ATTR void FillBlendRect##SUFFIX(WORD* d, int dp, int w, int h, WORD color, unsigned o)                   \
    {                                                                                                        \
        FillBlendRect<V>(d, dp, w, h, color, o);                                                             \
    }                                                                                                        \
    ATTR void AlphaRect##SUFFIX(WORD* d, int dp, const WORD* s, int sp, const WORD* m, int mp, int w, int h, \
                                unsigned o)                                                                  \
    {                                                                                                        \
        AlphaRectT<V>(d, dp, s, sp, m, mp, w, h, o);                                                         \
    }

KIT_KERNELS(V8, , 8)

#if KIT_X86
KIT_KERNELS(V16, KIT_AVX2, 16)

// Eight turned pixels from lanes of 32-bit coordinates: the pixel is the low half of the 32 bits read
// at its place.
KIT_AVX2 inline void Gather8(WORD* dst, const WORD* corner, const __m256i& u, const __m256i& v,
                             const __m256i& pitch)
{
    __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 17), pitch), _mm256_srli_epi32(u, 17));
    __m256i got =
        _mm256_and_si256(_mm256_i32gather_epi32((const int*)corner, at, 2), _mm256_set1_epi32(0xFFFF));
    _mm_storeu_si128((__m128i*)dst,
                     _mm_packus_epi32(_mm256_castsi256_si128(got), _mm256_extracti128_si256(got, 1)));
}

// The coordinates of pixels at, at + 1, ... at + 7 of a row.
KIT_AVX2 inline __m256i Lanes8(int64_t c, int64_t d, int at)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32((int)(c + at * d)),
                            _mm256_mullo_epi32(lane, _mm256_set1_epi32((int)d)));
}

// At least 8 pixels, with coordinates below 2^31. The last group may overlap the one before it.
KIT_AVX2 void TurnedRow16(WORD* dst, const WORD* corner, int pitch, int64_t u, int64_t v, int64_t du,
                          int64_t dv, int n)
{
    const __m256i p = _mm256_set1_epi32(pitch);
    const __m256i stepU = _mm256_set1_epi32((int)(8 * du)), stepV = _mm256_set1_epi32((int)(8 * dv));
    __m256i uu = Lanes8(u, du, 0), vv = Lanes8(v, dv, 0);
    for (int i = 0; i < n - 8; i += 8)
    {
        Gather8(dst + i, corner, uu, vv, p);
        uu = _mm256_add_epi32(uu, stepU);
        vv = _mm256_add_epi32(vv, stepV);
    }
    Gather8(dst + n - 8, corner, Lanes8(u, du, n - 8), Lanes8(v, dv, n - 8), p);
}

bool g_bUseWide = true;

bool Wide()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available && g_bUseWide;
}
#endif

// The vector loops need at least a group per row; narrower rectangles go pixel by pixel.
template <bool KEY, bool COLOR>
void BlendRectAny(WORD* d, int dp, const WORD* s, int sp, int w, int h, WORD key, WORD color, unsigned o)
{
#if KIT_X86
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
#if KIT_X86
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
        if (width == pitch)
            width *= height, height = 1; // one block
#if KIT_X86
        if (Wide() && width >= LANES<V16>)
            return FillRect16(dst, pitch, width, height, color);
#endif
        if (width >= LANES<V8>)
            return FillRect8(dst, pitch, width, height, color);
        for (int y = 0; y < height; ++y)
            std::fill_n(dst + (size_t)y * pitch, width, color);
        return;
    }
#if KIT_X86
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
#if KIT_X86
    if (Wide() && width >= LANES<V16>)
        return AlphaRect16(dst, dstPitch, src, srcPitch, mask, maskPitch, width, height, opacity);
#endif
    if (width >= LANES<V8>)
        return AlphaRect8(dst, dstPitch, src, srcPitch, mask, maskPitch, width, height, opacity);
    for (int y = 0; y < height; ++y)
    {
        WORD* d = dst + (size_t)y * dstPitch;
        const WORD* s = src + (size_t)y * srcPitch;
        const WORD* m = mask + (size_t)y * maskPitch;
        for (int i = 0; i < width; ++i)
        {
            unsigned a = KitMaskAlpha(m[i]);
            if (opacity < 255)
                a = KitDiv255(a * opacity);
            d[i] = KitBlend565(s[i], d[i], a);
        }
    }
}

void TurnedRow(WORD* dst, const WORD* corner, int pitch, int64_t u, int64_t v, int64_t du, int64_t dv, int n)
{
#if KIT_X86
    // The coordinates change evenly along the row, so its ends bound them all.
    auto small = [](int64_t a, int64_t b) {
        return a >= 0 && b >= 0 && a < (int64_t{1} << 31) && b < (int64_t{1} << 31);
    };
    if (Wide() && n >= 8 && small(u, u + (n - 1) * du) && small(v, v + (n - 1) * dv))
        return TurnedRow16(dst, corner, pitch, u, v, du, dv, n);
#endif
    for (int i = 0; i < n; ++i, u += du, v += dv)
        dst[i] = corner[(size_t)(v >> 17) * pitch + (size_t)(u >> 17)];
}

void UseWideLoops(bool use)
{
#if KIT_X86
    g_bUseWide = use;
#else
    (void)use;
#endif
}
} // namespace KitSpan
