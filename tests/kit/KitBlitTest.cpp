/*
 * Checks the pixels that CKitSurface leaves after blits, fills, lines, mask blits, stretching and
 * rotation. Surfaces are painted from letter pictures, a drawing call runs, and the result is read
 * back as a picture or as single 5:6:5 values. Blended pixels are compared with BlendRef, a
 * floating-point reference kept apart from the surface's own arithmetic; the rest are compared
 * with pictures written out in the tests. A surface keeps its clip rectangle and colour key from
 * call to call, so the order of steps within a test matters.
 */
#include "platform/kit/CKitSurface.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
// d + (s - d) * a / 255 per 5:6:5 channel, rounded.
WORD BlendRef(WORD s, WORD d, int a)
{
    // Blends one channel in its own 5 or 6 bits and rounds before shifting it back; widening to 8
    // bits first could round differently. For s = 31, d = 0 and a = 128 the value is 15.56, which
    // gives 16.
    auto ch = [&](int shift, int mask) {
        double sv = (s >> shift) & mask, dv = (d >> shift) & mask;
        return (WORD)(std::lround(dv + (sv - dv) * a / 255.0) << shift);
    };
    return (WORD)(ch(11, 31) | ch(5, 63) | ch(0, 31));
}

KitEffect Effect(COLORREF color, LONG opacity)
{
    return KitEffect{color, opacity, 0, {0, 0}};
}

// '.' is black, 0x0000. The picture serves both as the starting state and as the expected one
// where nothing may be drawn.
const Picture kBlank4 = {"....", "....", "....", "...."};
} // namespace

TEST(KitBlit, FlagsKeyAndClippingTable)
{
    // Source 3 x 2 with its key (magenta) in two places.
    const Picture source = {"RKG", "BWK"};
    // Also used with the opacity flag alone, where the source pixels must appear and this yellow
    // must not.
    const KitEffect yellow = Effect(RGB(255, 255, 0), 255);
    const KitEffect refused = Effect(0, 256);
    const KitEffect invisible = Effect(0, 0);
    // Cutting an edge off the source moves the destination by the same amount. Source rectangle
    // {-1, 0, 2, 1} at x = 1 loses its first column, so source column 0 lands at x = 2 and gives
    // "..RK". At (-1, -1) source pixel (1, 1) lands on (0, 0), giving "WK..".
    const struct
    {
        const char* name;
        LONG x, y;
        std::optional<RECT> sourceRect;
        std::optional<RECT> clip;
        // With colour and key together, the key picks the pixels and the effect supplies the
        // colour: "RKG" gives "Y.Y".
        DWORD flags;
        const KitEffect* effect;
        HRESULT hr;
        Picture want;
    } cases[] = {
        {"plain copies the key too", 0, 0, {}, {}, 0, nullptr, S_OK, {"RKG.", "BWK.", "....", "...."}},
        {"key skips magenta", 1, 1, {}, {}, KIT_BLT_KEYSRC, nullptr, S_OK, {"....", ".R.G", ".BW.", "...."}},
        {"colour fills every pixel",
         0,
         2,
         {},
         {},
         KIT_BLT_COLORFILL,
         &yellow,
         S_OK,
         {"....", "....", "YYY.", "YYY."}},
        {"colour with key",
         0,
         0,
         {},
         {},
         KIT_BLT_COLORFILL | KIT_BLT_KEYSRC,
         &yellow,
         S_OK,
         {"Y.Y.", "YY..", "....", "...."}},
        {"opacity 255 is exact",
         1,
         0,
         {},
         {},
         KIT_BLT_OPACITY,
         &yellow,
         S_OK,
         {".RKG", ".BWK", "....", "...."}},
        {"negative destination", -1, -1, {}, {}, 0, nullptr, S_OK, {"WK..", "....", "....", "...."}},
        {"source rectangle past the edge",
         0,
         0,
         RECT{1, 0, 5, 3},
         {},
         0,
         nullptr,
         S_OK,
         {"KG..", "WK..", "....", "...."}},
        {"source rectangle before the edge",
         1,
         0,
         RECT{-1, 0, 2, 1},
         {},
         0,
         nullptr,
         S_OK,
         {"..RK", "....", "....", "...."}},
        {"destination clip", 0, 0, {}, RECT{1, 1, 3, 3}, 0, nullptr, S_OK, {"....", ".WK.", "....", "...."}},
        {"clip past the surface",
         2,
         2,
         {},
         RECT{-5, -5, 50, 50},
         0,
         nullptr,
         S_OK,
         {"....", "....", "..RK", "..BW"}},
        {"entirely outside", 4, 0, {}, {}, 0, nullptr, S_OK, kBlank4},
        {"empty source rectangle", 0, 0, RECT{2, 0, 1, 2}, {}, 0, nullptr, S_OK, kBlank4},
        {"opacity 0 draws nothing", 0, 0, {}, {}, KIT_BLT_OPACITY, &invisible, S_OK, kBlank4},
        {"opacity 256 is refused", 0, 0, {}, {}, KIT_BLT_OPACITY, &refused, E_INVALIDARG, kBlank4},
        {"opacity without a record", 0, 0, {}, {}, KIT_BLT_OPACITY, nullptr, E_INVALIDARG, kBlank4},
        {"colour without a record", 0, 0, {}, {}, KIT_BLT_COLORFILL, nullptr, E_INVALIDARG, kBlank4},
    };
    for (const auto& c : cases)
    {
        // New surfaces for each case, since a clipper left from one would cut the next.
        CKitSurface dst, src;
        Paint(dst, kBlank4);
        Paint(src, source);
        src.SetColorKey(0x00FF00FF);
        if (c.clip)
            dst.SetClipper(&*c.clip);
        const RECT* sr = c.sourceRect ? &*c.sourceRect : nullptr;
        EXPECT_EQ(dst.Blt(c.x, c.y, &src, sr, c.flags, c.effect), c.hr) << c.name;
        // Checked after refused calls too: they expect the blank picture, so a failing call may
        // not have drawn part of its work.
        EXPECT_EQ(PictureOf(dst), c.want) << c.name;
    }
}

TEST(KitBlit, OpacityBlendsEachChannel)
{
    CKitSurface dst, src;
    Paint(dst, {"W.oB"});
    Paint(src, {"RGBK"});
    src.SetColorKey(0x00FF00FF);
    // 0 and 255 are covered by the table above. At 128, red over white leaves green at 63 - 31.62
    // = 31.38, so 31, and blue at 31 - 15.56 = 15.44, so 15.
    for (LONG o : {1, 17, 128, 150, 254})
    {
        Paint(dst, {"W.oB"});
        KitEffect fx = Effect(0, o);
        ASSERT_EQ(dst.Blt(0, 0, &src, nullptr, KIT_BLT_OPACITY | KIT_BLT_KEYSRC, &fx), S_OK);
        EXPECT_EQ(PixelAt(dst, 0, 0), BlendRef(0xF800, 0xFFFF, o)) << o;
        EXPECT_EQ(PixelAt(dst, 1, 0), BlendRef(0x07E0, 0x0000, o)) << o;
        EXPECT_EQ(PixelAt(dst, 2, 0), BlendRef(0x001F, 0x8410, o)) << o;
        EXPECT_EQ(PixelAt(dst, 3, 0), 0x001F) << o; // keyed out

        // The colour flag blends the effect colour instead.
        Paint(dst, {"W.oB"});
        // The opacity in the record stays as it was. Without the key flag the magenta source pixel
        // at column 3 counts as well, so red is blended over the blue there.
        fx.crColor = RGB(255, 0, 0);
        ASSERT_EQ(dst.Blt(0, 0, &src, nullptr, KIT_BLT_OPACITY | KIT_BLT_COLORFILL, &fx), S_OK);
        EXPECT_EQ(PixelAt(dst, 3, 0), BlendRef(0xF800, 0x001F, o)) << o;
    }
}

TEST(KitBlit, BlitOntoItselfReadsTheOriginalPixels)
{
    CKitSurface s;
    Paint(s, {"RGBW", "...."});
    // A plain copy from left to right would read pixels it had just written and give "RRRR". The
    // old row has to be saved, or read from its right end.
    ASSERT_EQ(s.Blt(1, 0, &s, nullptr), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"RRGB", "...."}));
    Paint(s, {"RGBW", "...."});
    RECT top{0, 0, 4, 1};
    ASSERT_EQ(s.Blt(0, 1, &s, &top, KIT_BLT_KEYSRC), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"RGBW", "RGBW"}));
}

TEST(KitFill, RectanglesOpacityAndClip)
{
    CKitSurface s;
    Paint(s, kBlank4);
    RECT r{1, 0, 3, 2};
    ASSERT_EQ(s.FillRect(&r, RGB(255, 0, 0)), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{".RR.", ".RR.", "....", "...."}));
    ASSERT_EQ(s.FillRect(nullptr, RGB(0, 0, 255)), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"BBBB", "BBBB", "BBBB", "BBBB"}));

    // Opacity inside the clip rectangle only.
    RECT clip{1, 1, 3, 3};
    s.SetClipper(&clip);
    // The record's colour is black, yet white is what gets blended: FillRect takes the colour from
    // its argument and the opacity from the record. White over blue at 128 gives red 16, green 32
    // and blue 31.
    KitEffect fx = Effect(0, 128);
    ASSERT_EQ(s.FillRect(nullptr, RGB(255, 255, 255), KIT_FILL_OPACITY, &fx), S_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(PixelAt(s, x, y), inside ? BlendRef(0xFFFF, 0x001F, 128) : 0x001F) << x << "," << y;
        }

    // Lifts the clip, so a stray pixel from the calls below would show anywhere on the surface.
    s.SetClipper(nullptr);
    Paint(s, kBlank4);
    fx.nOpacity = 256;
    EXPECT_EQ(s.FillRect(nullptr, RGB(255, 255, 255), KIT_FILL_OPACITY, &fx), E_INVALIDARG);
    fx.nOpacity = 0;
    EXPECT_EQ(s.FillRect(nullptr, RGB(255, 255, 255), KIT_FILL_OPACITY, &fx), S_OK);
    EXPECT_EQ(PictureOf(s), kBlank4);
}

TEST(KitLine, BresenhamBothEndsClipped)
{
    CKitSurface s;
    Paint(s, kBlank4);
    ASSERT_EQ(s.DrawLine(-2, -2, 5, 5, RGB(255, 0, 0)), S_OK);
    // Both end points are drawn. Three columns go with one row, so (3, 0) and (2, 0) are followed
    // by (1, 1) and (0, 1), and blue replaces the red already at (1, 1).
    ASSERT_EQ(s.DrawLine(3, 0, 0, 1, RGB(0, 0, 255)), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"R.BB", "BB..", "..R.", "...R"}));

    Paint(s, {".....", ".....", ".....", "....."});
    RECT r{0, 0, 5, 3};
    ASSERT_EQ(s.DrawRect(&r, RGB(0, 255, 0)), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"GGGGG", "G...G", "GGGGG", "....."}));
    RECT clip{0, 0, 2, 4};
    s.SetClipper(&clip);
    r = RECT{1, 1, 4, 4};
    // Right and bottom are exclusive, so the outline spans columns 1 to 3 and rows 1 to 3. Clipped
    // to columns 0 and 1, its column 1 is what remains.
    ASSERT_EQ(s.DrawRect(&r, RGB(255, 0, 0)), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"GGGGG", "GR..G", "GRGGG", ".R..."}));
}

// Lines that run past the right edge of the clip rectangle stop at its last column, on the surface's
// first and last rows too (one more pixel would land in the next row or past the pixels).
TEST(KitLine, StopsAtTheRightEdgeOfTheClip)
{
    const struct
    {
        // The right edge is exclusive: with right = 4 the line from x = 2 to 7 keeps columns 2 and
        // 3. A diagonal leaves partway: with right = 2 the one from (0, 0) keeps (0, 0) and (1,
        // 1).
        RECT clip;
        LONG x1, y1, x2, y2;
        Picture expected;
    } cases[] = {
        {{0, 0, 4, 3}, 2, 0, 7, 0, {"..RR", "....", "...."}},
        {{0, 0, 4, 3}, 1, 2, 9, 2, {"....", "....", ".RRR"}},
        {{1, 0, 3, 3}, 0, 1, 4, 1, {"....", ".RR.", "...."}},
        {{0, 0, 2, 3}, 0, 0, 3, 3, {"R...", ".R..", "...."}},
        {{0, 0, 4, 3}, 3, 0, 5, 2, {"...R", "....", "...."}},
    };
    for (const auto& c : cases)
    {
        CKitSurface s;
        Paint(s, {"....", "....", "...."});
        s.SetClipper(&c.clip);
        ASSERT_EQ(s.DrawLine(c.x1, c.y1, c.x2, c.y2, RGB(255, 0, 0)), S_OK);
        EXPECT_EQ(PictureOf(s), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST(KitAlphaBlit, MaskGreenGivesTheAlpha)
{
    CKitSurface dst, src, mask;
    Paint(src, {"RGK", "BWR"});
    src.SetColorKey(0x00FF00FF);
    // Green alone decides: 'o' holds 32 of 63, which scales to 130 of 255, and the magenta 'K' has
    // full red and blue but no green, so it gives 0.
    Paint(mask, {"W.W", "oGK"}); // 255, 0, 255 / 130, 255, 0

    Paint(dst, {"DDD", "DDD"});
    ASSERT_EQ(dst.AlphaBlt(0, 0, &src, nullptr, &mask, nullptr), S_OK);
    EXPECT_EQ(PixelAt(dst, 0, 0), 0xF800);
    EXPECT_EQ(PixelAt(dst, 1, 0), 0x4208);
    EXPECT_EQ(PixelAt(dst, 2, 0), 0xF81F); // the source key plays no part
    EXPECT_EQ(PixelAt(dst, 0, 1), BlendRef(0x001F, 0x4208, 130));
    EXPECT_EQ(PixelAt(dst, 1, 1), 0xFFFF);
    EXPECT_EQ(PixelAt(dst, 2, 1), 0x4208);

    // The opacity flag scales every alpha.
    Paint(dst, {"DDD", "DDD"});
    KitEffect fx = Effect(0, 128);
    ASSERT_EQ(dst.AlphaBlt(0, 0, &src, nullptr, &mask, nullptr, KIT_ALPHA_OPACITY, &fx), S_OK);
    EXPECT_EQ(PixelAt(dst, 0, 0), BlendRef(0xF800, 0x4208, 128));
    // Mask alpha and opacity are combined and rounded first, 130 * 128 / 255 = 65.25, so 65; the
    // blend then rounds once more per channel.
    EXPECT_EQ(PixelAt(dst, 0, 1), BlendRef(0x001F, 0x4208, (int)std::lround(130 * 128 / 255.0)));
    EXPECT_EQ(PixelAt(dst, 1, 0), 0x4208);

    fx.nOpacity = 256;
    EXPECT_EQ(dst.AlphaBlt(0, 0, &src, nullptr, &mask, nullptr, KIT_ALPHA_OPACITY, &fx), E_INVALIDARG);
    EXPECT_EQ(dst.AlphaBlt(0, 0, &src, nullptr, &mask, nullptr, KIT_ALPHA_OPACITY, nullptr), E_INVALIDARG);
    EXPECT_EQ(dst.AlphaBlt(0, 0, &src, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST(KitAlphaBlit, AreaIsTheSmallerOfSourceAndMaskAndIsClipped)
{
    CKitSurface dst, src, mask;
    Paint(src, {"RGB", "RGB", "RGB"});
    Paint(mask, {"W", "W"}); // smaller than the source

    Paint(dst, kBlank4);
    ASSERT_EQ(dst.AlphaBlt(1, 1, &src, nullptr, &mask, nullptr), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"....", ".R..", ".R..", "...."}));

    // Source and mask rectangles start at their own corners; the destination clips both.
    Paint(mask, {".WW", ".WW", "..."});
    // The common area is 2 x 2, read from column 1 on in both surfaces. At (-1, 3) its first
    // column and second row fall off, which leaves source pixel (2, 0), blue, at (0, 3).
    RECT sr{1, 0, 3, 3}, mr{1, 0, 3, 2};
    Paint(dst, kBlank4);
    ASSERT_EQ(dst.AlphaBlt(-1, 3, &src, &sr, &mask, &mr), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"....", "....", "....", "B..."}));
}

TEST(KitStretch, NearestNeighbourWithKey)
{
    CKitSurface dst, src;
    Paint(src, {"RG", "BK"});
    src.SetColorKey(0x00FF00FF);
    Paint(dst, kBlank4);
    ASSERT_EQ(dst.StretchBlt(nullptr, &src, nullptr, KIT_BLT_KEYSRC), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"RRGG", "RRGG", "BB..", "BB.."}));

    // Shrinking takes the pixel under each destination pixel's centre.
    CKitSurface big, small;
    Paint(big, {"RGBW", "YCoD", "RGBW", "WBGR"});
    Paint(small, {"..", ".."});
    // Each destination pixel spans two source pixels, so the centres 0.5 and 1.5 map to 1 and 3.
    // Columns 1 and 3 of rows 1 and 3 hold C, D, B and R.
    ASSERT_EQ(small.StretchBlt(nullptr, &big, nullptr), S_OK);
    EXPECT_EQ(PictureOf(small), (Picture{"CD", "BR"}));

    // A rectangle of the source's size is a plain blit; the clip holds.
    Paint(dst, kBlank4);
    RECT dr{1, 1, 3, 3}, clip{0, 0, 4, 2};
    dst.SetClipper(&clip);
    ASSERT_EQ(dst.StretchBlt(&dr, &src, nullptr), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"....", ".RG.", "....", "...."}));
    // The column centres 0.5, 1.5 and 2.5 times 2 / 3 give 0.33, 1 and 1.67; the row centre 0.5
    // times 2 gives 1. Row 1 of the surface still shows the blit before.
    dr = RECT{0, 0, 3, 1}; // 3 x 1 from 2 x 2: columns 0, 1, 1 of row 1
    ASSERT_EQ(dst.StretchBlt(&dr, &src, nullptr), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"BKK.", ".RG.", "....", "...."}));
}

// A destination rectangle reaching far past the surface maps its visible part to the end of the
// source it covers, whatever the distance.
TEST(KitStretch, FarReachingRectanglesMapToTheRightSourcePixels)
{
    CKitSurface src;
    Paint(src, {"RG", "RG"});
    // From INT32_MIN to 4 is a width of 2147483652, more than a signed 32-bit value holds, so the
    // mapping needs wider arithmetic. With the far edge on the left, visible columns 0 to 3 lie at
    // the end of the span and map to G; with it on the right they lie at the start and map to R.
    const struct
    {
        RECT dr;
        Picture want;
    } cases[] = {
        {RECT{-2000000000, 0, 4, 1}, {"GGGG", "...."}},
        {RECT{INT32_MIN, 0, 4, 2}, {"GGGG", "GGGG"}},
        {RECT{0, INT32_MIN, 4, 1}, {"RRGG", "...."}},
        {RECT{0, 0, 2000000000, 2}, {"RRRR", "RRRR"}},
    };
    for (const auto& c : cases)
    {
        CKitSurface dst;
        Paint(dst, {"....", "...."});
        ASSERT_EQ(dst.StretchBlt(&c.dr, &src, nullptr), S_OK) << c.dr.left << "," << c.dr.top;
        EXPECT_EQ(PictureOf(dst), c.want) << c.dr.left << "," << c.dr.top;
    }
}

TEST(KitRotate, QuarterTurnsClockwise)
{
    const Picture source = {"RGB", "WYC", "o.K"};
    const struct
    {
        // In hundredths of a degree, clockwise when positive. Whole turns drop out: 45000 draws
        // the same as 9000, and -9000 the same as 27000.
        LONG angle;
        Picture want;
    } cases[] = {
        {0, {"DDDDD", "DRGBD", "DWYCD", "Do.KD", "DDDDD"}},
        {9000, {"DDDDD", "DoWRD", "D.YGD", "DKCBD", "DDDDD"}},
        {18000, {"DDDDD", "DK.oD", "DCYWD", "DBGRD", "DDDDD"}},
        {-9000, {"DDDDD", "DBCKD", "DGY.D", "DRWoD", "DDDDD"}},
        {27000, {"DDDDD", "DBCKD", "DGY.D", "DRWoD", "DDDDD"}},
        {36000 + 9000, {"DDDDD", "DoWRD", "D.YGD", "DKCBD", "DDDDD"}},
    };
    for (const auto& c : cases)
    {
        CKitSurface dst, src;
        Paint(src, source);
        src.SetColorKey(0x00FF00FF);
        Paint(dst, {"DDDDD", "DDDDD", "DDDDD", "DDDDD", "DDDDD"});
        // The middle of the source goes to {2, 2}. Rotation does not stretch: the source stays 3 x
        // 3, so the outer ring of the 5 x 5 surface keeps its 'D'.
        KitEffect fx{0, 0, c.angle, {2, 2}};
        ASSERT_EQ(dst.StretchBlt(nullptr, &src, nullptr, KIT_BLT_ROTATE, &fx), S_OK) << c.angle;
        EXPECT_EQ(PictureOf(dst), c.want) << c.angle; // no key: magenta is drawn
    }
}

TEST(KitRotate, BarTopTurnsRightAndTheRestStays)
{
    CKitSurface dst, src;
    Paint(src, {"R", "K", "W"});
    Paint(dst, {"DDDDD", "DDDDD", "DDDDD", "DDDDD", "DDDDD"});
    KitEffect fx{0, 0, 9000, {2, 2}};
    ASSERT_EQ(dst.StretchBlt(nullptr, &src, nullptr, KIT_BLT_ROTATE, &fx), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"DDDDD", "DDDDD", "DWKRD", "DDDDD", "DDDDD"}));

    // The centre is relative to the destination rectangle, which also clips.
    Paint(dst, {"DDDDD", "DDDDD", "DDDDD", "DDDDD", "DDDDD"});
    RECT dr{1, 0, 4, 5};
    fx.ptCenter = POINT{1, 2};
    ASSERT_EQ(dst.StretchBlt(&dr, &src, nullptr, KIT_BLT_ROTATE, &fx), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"DDDDD", "DDDDD", "DWKRD", "DDDDD", "DDDDD"}));
    // The rectangle now ends after column 2, so the R that would land in column 3 is cut although
    // the surface goes on.
    dr = RECT{0, 0, 3, 5};
    Paint(dst, {"DDDDD", "DDDDD", "DDDDD", "DDDDD", "DDDDD"});
    fx.ptCenter = POINT{2, 2};
    ASSERT_EQ(dst.StretchBlt(&dr, &src, nullptr, KIT_BLT_ROTATE, &fx), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"DDDDD", "DDDDD", "DWKDD", "DDDDD", "DDDDD"}));
}

TEST(KitRotate, AngleZeroEqualsPlainBlitAndObliqueTurnsStayInside)
{
    CKitSurface src, turned, plain;
    Paint(src, {"RGBW", "YCoK", "WRGB"}); // 4 x 3: even width, odd height
    Paint(turned, {"DDDDDDDD", "DDDDDDDD", "DDDDDDDD", "DDDDDDDD", "DDDDDDDD", "DDDDDDDD"});
    Paint(plain, PictureOf(turned));
    RECT dr{1, 1, 8, 6};
    KitEffect fx{0, 0, 0, {3, 2}};
    ASSERT_EQ(turned.StretchBlt(&dr, &src, nullptr, KIT_BLT_ROTATE, &fx), S_OK);
    // The source's centre pixel is (4 / 2, 3 / 2), rounded down to (2, 1). It goes to the
    // rectangle's corner plus ptCenter, (4, 3), so the top left corner of the plain blit is (2,
    // 2).
    ASSERT_EQ(plain.Blt(1 + 3 - 2, 1 + 2 - 1, &src, nullptr), S_OK);
    EXPECT_EQ(PictureOf(turned), PictureOf(plain));

    // 45 degrees: the centre pixel stays, far corners stay untouched, and what is drawn comes from the
    // source.
    CKitSurface big, canvas;
    Paint(big, {"RRRRR", "RRRRR", "RRWRR", "RRRRR", "RRRRR"});
    Paint(canvas, {"DDDDDDDDD", "DDDDDDDDD", "DDDDDDDDD", "DDDDDDDDD", "DDDDDDDDD", "DDDDDDDDD", "DDDDDDDDD",
                   "DDDDDDDDD", "DDDDDDDDD"});
    fx = KitEffect{0, 0, 4500, {4, 4}};
    ASSERT_EQ(canvas.StretchBlt(nullptr, &big, nullptr, KIT_BLT_ROTATE, &fx), S_OK);
    Picture got = PictureOf(canvas);
    EXPECT_EQ(got[4][4], 'W');
    EXPECT_EQ(got[4][0], 'D');
    EXPECT_EQ(got[0][4], 'D');
    EXPECT_EQ(got[1][1], 'D');
    EXPECT_EQ(got[4][1], 'R'); // the diagonal of a 5 x 5 square reaches 3.5 pixels out
    // A turn keeps the area of 25 pixels, but sampling along the slanted edges can gain or lose a
    // few, hence the margin of 4 either way.
    int drawn = 0;
    for (const std::string& row : got)
        for (char c : row)
            drawn += c != 'D';
    EXPECT_GE(drawn, 21);
    EXPECT_LE(drawn, 29);
}
