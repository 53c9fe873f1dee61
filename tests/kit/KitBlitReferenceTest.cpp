// The kit's drawing loops against plain pixel-by-pixel versions of the same operations, on pictures of
// every kind (fully clear, fully covered, mixed, runs that start and end anywhere in a group of the wide
// loops), every width around the group sizes, clipped at each edge, with and without opacity, in both
// widths of the loops. Any pixel that differs fails.
#include "platform/kit/CKitSurface.h"
#include "platform/kit/KitSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The widest picture, 70 pixels, ends at column 76 at most in the places that start inside, so
// background stays visible beside it and shows a loop that writes too far.
constexpr LONG DST_W = 90, DST_H = 40;

// A small linear congruential generator, so that a seed gives the same picture on each run and a
// failure can be repeated. Next returns bits 12 to 27 of the state, because the lowest bits of
// such a generator repeat after a few steps. From state 0 the first result is 12345 >> 12 = 3.
struct SRandom
{
    uint32_t state;
    WORD Next()
    {
        state = state * 1103515245u + 12345u;
        return (WORD)(state >> 12);
    }
};

// Makes the surface anew and fills it as one block, which relies on rows lying back to back. A
// failed ASSERT here leaves only this function; the calling test goes on.
void FillRandom(CKitSurface& s, LONG w, LONG h, uint32_t seed)
{
    ASSERT_EQ(s.CreateSurface(0, w, h), S_OK);
    SRandom r{seed};
    std::generate_n(s.Pixels(), (size_t)w * h, [&] { return r.Next(); });
}

// Masks: each gives the mask pixel at (x, y) of a w x h mask.
struct SMaskKind
{
    const char* name;
    std::function<WORD(int x, int y, int w, int h, SRandom& r)> pixel;
};

// Puts a 6-bit value (0 to 63) into the green bits of a 5-6-5 pixel: 63 gives 0x07E0. redBlue must
// stay within 0xF81F, or it would change the green.
WORD Green(unsigned g6, WORD redBlue = 0)
{
    return (WORD)(g6 << 5 | redBlue);
}

// Only the green of a mask counts. The kinds with random red and blue catch a shortcut that
// compares the whole pixel with 0 or 0x07E0 instead of looking at the green bits.
const SMaskKind kMasks[] = {
    {"all clear", [](int, int, int, int, SRandom&) { return Green(0); }},
    {"clear with red and blue", [](int, int, int, int, SRandom& r) { return Green(0, r.Next() & 0xF81F); }},
    {"all opaque", [](int, int, int, int, SRandom&) { return Green(63); }},
    {"opaque with red and blue", [](int, int, int, int, SRandom& r) { return Green(63, r.Next() & 0xF81F); }},
    {"random", [](int, int, int, int, SRandom& r) { return r.Next(); }},
    {"disc with a soft edge",
     [](int x, int y, int w, int h, SRandom&) {
         // Distances are taken from pixel centres, and the cover falls from 1 to 0 over the last
         // pixel of the radius. In a 10 x 8 mask rad is 3; pixel (8, 4) lies 3.54 from the centre,
         // so its cover is 0.46 and its green 29.
         double d = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0), rad = std::min(w, h) / 2.0 - 1;
         double cover = std::clamp(rad + 1 - d, 0.0, 1.0);
         return Green((unsigned)std::lround(cover * 63));
     }},
    // Runs of 1..23 pixels cycling through clear, opaque and partial, shifted on every row, so runs start
    // and end at every place in a group.
    {"runs",
     [](int x, int y, int, int, SRandom&) {
         // Walks through the runs until pos falls inside one. For x = 4, y = 0 it passes the clear
         // run of 1 and the opaque run of 2 and stops in the partial run of 3, where the green is
         // 1 + 28 % 62 = 29. Partial values stay within 1 to 62, so they are never fully clear or
         // opaque.
         int pos = x + 5 * y, len = 1, kind = 0;
         while (pos >= len)
         {
             pos -= len;
             len = len % 23 + 1;
             kind = (kind + 1) % 3;
         }
         return kind == 0 ? Green(0) : kind == 1 ? Green(63) : Green((unsigned)(1 + (x * 7 + y) % 62));
     }},
    // Groups that are fully clear or opaque but for one pixel.
    {"one partial pixel",
     [](int x, int y, int w, int, SRandom&) { return Green(x == (y * 3) % w ? 40u : 63u); }},
    {"one drawn pixel",
     [](int x, int y, int w, int, SRandom&) { return Green(x == (y * 5) % w ? 63u : 0u); }},
};

void MakeMask(CKitSurface& mask, const SMaskKind& kind, LONG w, LONG h, uint32_t seed)
{
    ASSERT_EQ(mask.CreateSurface(0, w, h), S_OK);
    SRandom r{seed};
    // Pixels are made row by row with one generator, so the order of these loops is part of what a
    // seed means.
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            mask.Pixels()[(size_t)y * w + x] = kind.pixel(x, y, w, h, r);
}

// Where the blit lands: the destination corner, an optional clip and the source and mask rectangles
// (relative to the picture's size: negative values count from the far edge).
struct SPlace
{
    const char* name;
    LONG x, y;
    // clipRect is used only when this is set.
    bool clip;
    RECT clipRect;
    bool rects;
};

// Narrow or low pictures fall wholly outside in some places: 3 pixels wide at x = -5 ends at
// column -3. The blit then has to leave every pixel alone and still return S_OK.
const SPlace kPlaces[] = {
    {"inside", 5, 3, false, {}, false},
    {"past the left edge", -5, 2, false, {}, false},
    {"past the right edge", DST_W - 13, 1, false, {}, false},
    {"past the top", 2, -3, false, {}, false},
    {"past the bottom", 1, DST_H - 2, false, {}, false},
    {"clipped left", 4, 2, true, {11, 0, DST_W, DST_H}, false},
    {"clipped right", 4, 2, true, {0, 0, 25, DST_H}, false},
    {"clipped top and bottom", 3, 0, true, {0, 2, DST_W, 4}, false},
    {"clipped inside a group", 0, 0, true, {3, 1, 12, DST_H}, false},
    {"source and mask rectangles", 6, 2, false, {}, true},
};

// Builds the label of a failure, for example "alpha blit 7 x 6 inside, mask random, opacity 128,
// wide loops".
std::string Where(const char* what, const char* place, LONG w, LONG h, const std::string& detail, bool wide)
{
    return std::string(what) + " " + std::to_string(w) + " x " + std::to_string(h) + " " + place + ", " +
           detail + (wide ? ", wide loops" : ", narrow loops");
}

// The first pixel where two surfaces of the destination's size differ, or an empty string.
std::string FirstDifference(const CKitSurface& got, const std::vector<WORD>& want)
{
    // Goes row by row, so the topmost difference is named. want must hold as many pixels as got,
    // since it is indexed by got's size.
    for (LONG y = 0; y < got.GetHeight(); ++y)
        for (LONG x = 0; x < got.GetWidth(); ++x)
        {
            WORD g = got.Pixels()[(size_t)y * got.GetWidth() + x], e = want[(size_t)y * got.GetWidth() + x];
            if (g != e)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(g) +
                       ", expected " + std::to_string(e);
        }
    return {};
}

// The part of the surface that may be drawn on. If the clip misses the surface, the result has
// left >= right or top >= bottom, and loops over it do nothing.
RECT Visible(const CKitSurface& dst, bool clip, const RECT& clipRect)
{
    RECT v{0, 0, dst.GetWidth(), dst.GetHeight()};
    if (clip)
        v = RECT{std::max(v.left, clipRect.left), std::max(v.top, clipRect.top),
                 std::min(v.right, clipRect.right), std::min(v.bottom, clipRect.bottom)};
    return v;
}

// Every destination pixel on its own: the source and mask pixels under it (both inside their
// rectangles and surfaces), the mask's green widened, scaled by the opacity, blended.
std::vector<WORD> AlphaReference(const CKitSurface& dst, const RECT& vis, LONG x0, LONG y0,
                                 const CKitSurface& src, const RECT& sr, const CKitSurface& mask,
                                 const RECT& mr, unsigned opacity)
{
    // Starts from the destination as it is, so pixels that the blit must not touch are compared
    // too. For the same reason this has to run before the blit changes dst.
    std::vector<WORD> out(dst.Pixels(), dst.Pixels() + (size_t)dst.GetWidth() * dst.GetHeight());
    LONG w = std::min(sr.right - sr.left, mr.right - mr.left),
         h = std::min(sr.bottom - sr.top, mr.bottom - mr.top);
    for (LONG y = vis.top; y < vis.bottom; ++y)
        for (LONG x = vis.left; x < vis.right; ++x)
        {
            // i and j count from the blit's corner and are negative for pixels left of it or above
            // it.
            LONG i = x - x0, j = y - y0;
            LONG sx = sr.left + i, sy = sr.top + j, mx = mr.left + i, my = mr.top + j;
            if (i < 0 || j < 0 || i >= w || j >= h || sx < 0 || sy < 0 || sx >= src.GetWidth() ||
                sy >= src.GetHeight() || mx < 0 || my < 0 || mx >= mask.GetWidth() || my >= mask.GetHeight())
                continue;
            // KitMaskAlpha and KitBlend565 are the kit's own functions, so this checks how the
            // loops apply them to each pixel, not the two formulas themselves.
            unsigned a = KitMaskAlpha(mask.Pixels()[(size_t)my * mask.GetWidth() + mx]);
            // Rounds to the nearest value: an alpha of 200 at opacity 128 is 100.39 and becomes
            // 100. The loops have to match this exactly. An opacity of 255 leaves the alpha as it
            // is.
            a = (unsigned)std::lround(a * opacity / 255.0);
            WORD& d = out[(size_t)y * dst.GetWidth() + x];
            d = KitBlend565(src.Pixels()[(size_t)sy * src.GetWidth() + sx], d, a);
        }
    return out;
}

// Runs the table in both widths of the loops.
void BothWidths(const std::function<void(bool wide)>& body)
{
    // The choice of loops is not tied to a surface, so it is set back to wide at the end for
    // whatever runs next. An ASSERT that fails in body returns from body only, so the reset still
    // happens.
    for (bool wide : {true, false})
    {
        KitSpan::UseWideLoops(wide);
        body(wide);
    }
    KitSpan::UseWideLoops(true);
}
} // namespace

TEST(KitBlitReference, AlphaBlitMatchesThePixelFormula)
{
    // The widths lie on and around multiples of 8 and 16, where a wide loop hands over to its
    // remainder. With 2 heights, 9 masks, 10 places and 5 opacities this makes 15300 blits for
    // each width of the loops.
    const LONG widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 44, 47, 64, 70};
    const LONG opacities[] = {-1, 1, 128, 254, 255}; // -1: without the opacity flag
    BothWidths([&](bool wide) {
        // Counts every failing blit, but only the first five are described, so that one broken
        // loop does not flood the log. The EXPECT_EQ after the loops reports the total.
        int failures = 0;
        for (LONG w : widths)
            for (LONG h : {1L, 6L})
                for (const SMaskKind& kind : kMasks)
                {
                    CKitSurface src, mask, dst;
                    // Three columns and two rows more than the blit needs. They leave room for the
                    // shifted rectangles, and in the other places a loop that runs past its
                    // rectangle reads pixels that really differ.
                    FillRandom(src, w + 3, h + 2, (uint32_t)(w * 31 + h));
                    MakeMask(mask, kind, w + 3, h + 2, (uint32_t)(w * 17 + h));
                    for (const SPlace& place : kPlaces)
                        for (LONG o : opacities)
                        {
                            // dst is filled again for each blit, since the one before has drawn on
                            // it; src and mask are only read and are shared. Places without a clip
                            // pass nullptr below to remove the clip of the place before.
                            FillRandom(dst, DST_W, DST_H, (uint32_t)(w + o));
                            // The clip stays when the pixels are made anew.
                            dst.SetClipper(place.clip ? &place.clipRect : nullptr);
                            // The rectangles: the source from (2, 1), the mask from (1, 2) and one pixel
                            // narrower, so the area is the smaller of the two.
                            RECT sr = place.rects ? RECT{2, 1, w + 3, h + 2} : RECT{0, 0, w, h};
                            // With the shifted rectangles the source offers (w + 1) x (h + 1)
                            // pixels and the mask w x h, so the mask sets the limit both ways.
                            RECT mr = place.rects ? RECT{1, 2, w + 1, h + 2} : RECT{0, 0, w, h};
                            const RECT vis = Visible(dst, place.clip, place.clipRect);
                            // Without the flag the blit has to ignore the -1 in fx and act as if
                            // the opacity were 255.
                            unsigned opacity = o < 0 ? 255 : (unsigned)o;
                            std::vector<WORD> want =
                                AlphaReference(dst, vis, place.x, place.y, src, sr, mask, mr, opacity);
                            KitEffect fx{0, o, 0, {0, 0}};
                            ASSERT_EQ(dst.AlphaBlt(place.x, place.y, &src, &sr, &mask, &mr,
                                                   o < 0 ? 0 : KIT_ALPHA_OPACITY, &fx),
                                      S_OK);
                            std::string diff = FirstDifference(dst, want);
                            if (!diff.empty() && ++failures <= 5)
                                ADD_FAILURE() << Where("alpha blit", place.name, w, h,
                                                       std::string("mask ") + kind.name + ", opacity " +
                                                           std::to_string(o),
                                                       wide)
                                              << ": " << diff;
                        }
                }
        EXPECT_EQ(failures, 0);
    });
}

// Keyed and plain copies and fills of every width, clipped, against the plain formula.
TEST(KitBlitReference, KeyedBlitsAndFillsMatchThePixelFormula)
{
    const WORD key = 0xF81F;
    BothWidths([&](bool wide) {
        // Takes each width up to 36 and then steps by 7, so the last ones are 43, 50, 57 and 64.
        for (LONG w = 1; w <= 70; w += (w < 36 ? 1 : 7))
            for (const SPlace& place : kPlaces)
            {
                // A source with the key in runs of every length, like a sprite's transparent border.
                CKitSurface src, dst;
                FillRandom(src, w + 3, 4, (uint32_t)w);
                // The whole-number division places the key at i = 0, 7, 9, 11, 13 and 15, and so
                // on. Random pixels may equal the key by chance, which does no harm because the
                // reference compares every pixel with it.
                for (LONG i = 0; i < (w + 3) * 4; ++i)
                    if ((i * 7 / 5) % 3 == 0)
                        src.Pixels()[i] = key;
                src.SetColorKey(Kit565ToColor(key));
                // The source has a colour key in both passes. Without KIT_BLT_KEYSRC its key
                // pixels have to be copied like any other.
                for (DWORD flags : {DWORD(0), KIT_BLT_KEYSRC})
                {
                    FillRandom(dst, DST_W, DST_H, (uint32_t)(w * 3 + flags));
                    dst.SetClipper(place.clip ? &place.clipRect : nullptr);
                    const RECT vis = Visible(dst, place.clip, place.clipRect);
                    RECT sr = place.rects ? RECT{2, 1, w + 3, 4} : RECT{0, 0, w, 4};
                    std::vector<WORD> want(dst.Pixels(), dst.Pixels() + DST_W * DST_H);
                    for (LONG y = vis.top; y < vis.bottom; ++y)
                        for (LONG x = vis.left; x < vis.right; ++x)
                        {
                            // sr lies inside the source in every place, so testing against sr
                            // alone keeps the index within the surface.
                            LONG sx = sr.left + x - place.x, sy = sr.top + y - place.y;
                            if (sx < sr.left || sy < sr.top || sx >= sr.right || sy >= sr.bottom)
                                continue;
                            WORD s = src.Pixels()[(size_t)sy * src.GetWidth() + sx];
                            if (!(flags & KIT_BLT_KEYSRC) || s != key)
                                want[(size_t)y * DST_W + x] = s;
                        }
                    ASSERT_EQ(dst.Blt(place.x, place.y, &src, &sr, flags), S_OK);
                    EXPECT_EQ(FirstDifference(dst, want), "")
                        << Where("blit", place.name, w, 4, "flags " + std::to_string(flags), wide);
                }

                // A fill of the same area.
                FillRandom(dst, DST_W, DST_H, (uint32_t)w);
                dst.SetClipper(place.clip ? &place.clipRect : nullptr);
                const RECT vis = Visible(dst, place.clip, place.clipRect);
                RECT area{place.x, place.y, place.x + w, place.y + 4};
                std::vector<WORD> want(dst.Pixels(), dst.Pixels() + DST_W * DST_H);
                // The filled area may start at a negative position or end past the surface;
                // cutting it to vis keeps the index into want valid.
                for (LONG y = std::max(vis.top, area.top); y < std::min(vis.bottom, area.bottom); ++y)
                    for (LONG x = std::max(vis.left, area.left); x < std::min(vis.right, area.right); ++x)
                        want[(size_t)y * DST_W + x] = 0x07E0;
                ASSERT_EQ(dst.FillRect(&area, RGB(0, 255, 0)), S_OK);
                EXPECT_EQ(FirstDifference(dst, want), "") << Where("fill", place.name, w, 4, "opaque", wide);
            }
    });

    // Whole surfaces (rows back to back) of every small width.
    for (LONG w = 1; w <= 40; ++w)
    {
        CKitSurface s;
        FillRandom(s, w, 3, (uint32_t)w);
        ASSERT_EQ(s.FillRect(nullptr, RGB(255, 0, 0)), S_OK);
        EXPECT_TRUE(std::all_of(s.Pixels(), s.Pixels() + w * 3, [](WORD p) { return p == 0xF800; })) << w;
    }
}

// A turned blit against the mapping of every destination pixel centre: doubled offsets from the turned
// centre, turned back by the angle in 16.16 fixed point (exact at quarter turns), then the source pixel
// under that point if it lies inside the source.
TEST(KitBlitReference, TurnedBlitMatchesTheMappingOfEachPixel)
{
    // Gives cosine and sine times 65536 for an angle in hundredths of a degree. The remainder
    // keeps the sign of the angle, hence the added full turn: -9000 becomes 27000 and gives 0 and
    // -65536. At 4500 both are 46341.
    auto fixedTurn = [](LONG angle, int64_t* cs, int64_t* sn) {
        angle %= 36000;
        if (angle < 0)
            angle += 36000;
        const int64_t one = 65536;
        switch (angle)
        {
        case 0:
            *cs = one, *sn = 0;
            return;
        case 9000:
            *cs = 0, *sn = one;
            return;
        case 18000:
            *cs = -one, *sn = 0;
            return;
        case 27000:
            *cs = 0, *sn = -one;
            return;
        }
        double rad = angle * (3.14159265358979323846 / 18000.0);
        *cs = std::llround(std::cos(rad) * 65536.0);
        *sn = std::llround(std::sin(rad) * 65536.0);
    };
    const struct
    {
        LONG w, h;
        bool subRect; // a part of a larger source
    } sizes[] = {{1, 1, false}, {4, 3, false}, {3, 5, true}, {17, 9, false}, {12, 30, true}, {33, 33, false}};
    // Covers the exact quarter turns, the angles just beside them, negative ones and one beyond a
    // full turn. The step of 1237 then adds 59 angles spread over two turns.
    std::vector<LONG> angles = {0, 1, -1, 4500, 9000, 18000, 27000, -9000, 36000 + 9000, 8999, 9001};
    for (LONG a = -36000; a <= 36000; a += 1237)
        angles.push_back(a);
    const struct
    {
        const char* name;
        RECT dest;
        // Counted from the corner of dest, not from that of the surface.
        POINT centre;
        bool clip;
        RECT clipRect;
    } places[] = {
        {"centred", {0, 0, 48, 40}, {24, 20}, false, {}},
        {"half out to the left and top", {0, 0, 48, 40}, {2, 3}, false, {}},
        {"half out to the right and bottom", {0, 0, 48, 40}, {45, 38}, false, {}},
        {"in a rectangle", {5, 4, 30, 33}, {12, 14}, false, {}},
        {"clipped", {0, 0, 48, 40}, {24, 20}, true, {9, 7, 30, 26}},
    };
    // The effect passed in always has a colour and an opacity, so the first two sets also show
    // that both are ignored without their flags.
    const DWORD flagSets[] = {0, KIT_BLT_KEYSRC, KIT_BLT_COLORFILL | KIT_BLT_OPACITY};
    BothWidths([&](bool wide) {
        int failures = 0;
        for (const auto& size : sizes)
        {
            CKitSurface src;
            FillRandom(src, size.w + (size.subRect ? 5 : 0), size.h + (size.subRect ? 4 : 0),
                       (uint32_t)size.w);
            // Taking a pixel of the source as the key makes sure that it occurs there. The 1 x 1
            // source consists of the key alone, so its keyed blit must draw nothing.
            const WORD key = src.Pixels()[0];
            src.SetColorKey(Kit565ToColor(key));
            const RECT sr = size.subRect ? RECT{3, 2, 3 + size.w, 2 + size.h} : RECT{0, 0, size.w, size.h};
            for (LONG angle : angles)
                for (const auto& place : places)
                    for (DWORD flags : flagSets)
                    {
                        CKitSurface dst;
                        FillRandom(dst, 48, 40, (uint32_t)angle);
                        dst.SetClipper(place.clip ? &place.clipRect : nullptr);
                        const KitEffect fx{RGB(10, 200, 30), 99, angle, place.centre};
                        const WORD color = KitColorTo565(fx.crColor);

                        int64_t cs, sn;
                        fixedTurn(angle, &cs, &sn);
                        const int64_t w = size.w, h = size.h;
                        // Twice the centre of the picture, so that half pixels stay whole numbers.
                        // With w = 17, dest.left = 0 and centre.x = 24 the left edge is 24 - 8 =
                        // 16 and cx2 is 2 * 16 + 17 = 49, meaning column 24.5.
                        const int64_t cx2 = 2 * ((int64_t)place.dest.left + place.centre.x - (w >> 1)) + w;
                        const int64_t cy2 = 2 * ((int64_t)place.dest.top + place.centre.y - (h >> 1)) + h;
                        RECT vis = Visible(dst, place.clip, place.clipRect);
                        // dest limits the drawing like a second clip. It does not scale the
                        // picture, which keeps its size of w x h.
                        vis = RECT{std::max(vis.left, place.dest.left), std::max(vis.top, place.dest.top),
                                   std::min(vis.right, place.dest.right),
                                   std::min(vis.bottom, place.dest.bottom)};
                        std::vector<WORD> want(dst.Pixels(), dst.Pixels() + 48 * 40);
                        for (LONG y = vis.top; y < vis.bottom; ++y)
                            for (LONG x = vis.left; x < vis.right; ++x)
                            {
                                // The centre of pixel x is x + 0.5, which doubled is 2 * x + 1.
                                int64_t px = 2 * x + 1 - cx2, py = 2 * y + 1 - cy2;
                                // Turns the offset back into the source and moves the origin from
                                // its centre to its corner. Unturned, with w = 17 and cx2 = 49, x
                                // = 16 gives px = -16 and u = 65536, which is source column 0. At
                                // 9000 u grows with py, so a positive angle turns the picture
                                // clockwise on the screen.
                                int64_t u = px * cs + py * sn + (w << 16), v = py * cs - px * sn + (h << 16);
                                // u and v are doubled and scaled by 65536, so one source pixel
                                // spans 1 << 17. Negative values are dropped before the shift, and
                                // the far edges no longer belong to the source.
                                if (u < 0 || v < 0 || u >= (w << 17) || v >= (h << 17))
                                    continue;
                                WORD s = src.Pixels()[(size_t)(sr.top + (v >> 17)) * src.GetWidth() +
                                                      (size_t)(sr.left + (u >> 17))];
                                WORD& d = want[(size_t)y * 48 + x];
                                // The key is compared with the source's own pixel, so this comes
                                // before the fill colour replaces s.
                                if ((flags & KIT_BLT_KEYSRC) && s == key)
                                    continue;
                                if (flags & KIT_BLT_COLORFILL)
                                    s = color;
                                // 99 is the opacity given in fx; the two have to be changed
                                // together.
                                d = (flags & KIT_BLT_OPACITY) ? KitBlend565(s, d, 99) : s;
                            }
                        ASSERT_EQ(dst.StretchBlt(&place.dest, &src, &sr, KIT_BLT_ROTATE | flags, &fx), S_OK);
                        std::string diff = FirstDifference(dst, want);
                        if (!diff.empty() && ++failures <= 5)
                            ADD_FAILURE() << "turn " << angle << " of " << size.w << " x " << size.h << " "
                                          << place.name << ", flags " << flags
                                          << (wide ? ", wide loops: " : ", narrow loops: ") << diff;
                    }
        }
        EXPECT_EQ(failures, 0);
    });
}
