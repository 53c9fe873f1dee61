/*
 * Checks the surface's colours, sizes, locking and copying, and the row loops that blend and copy
 * pixels. The surface tests paint small pictures from letters and read them back. The blend
 * formula is first compared with floating-point arithmetic, and then serves as the reference for
 * the row loops, in their wide and narrow forms. A fault in the formula therefore shows up in its
 * own test as well as in the loops' test.
 */
#include "platform/kit/CKitSurface.h"
#include "platform/kit/KitSpans.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

#include <cmath>

// COLORREF keeps red in its low byte, while the packed pixel has red at the top. For RGB(0x12,
// 0x34, 0x56) the channels shrink to 2, 13 and 10, which pack to 0x11AA. On the way back the top
// bits refill the low ones: blue 10 becomes 0x50 | 2 = 0x52.
TEST(KitColor, ConversionsTruncateDownAndReplicateUp)
{
    const struct
    {
        COLORREF in;
        WORD packed;
        COLORREF back;
    } cases[] = {
        {0x00FF00FF, 0xF81F, 0x00FF00FF}, // magenta survives the round trip
        {0x0000FF00, 0x07E0, 0x0000FF00},
        {0x00FFFFFF, 0xFFFF, 0x00FFFFFF},
        {0x00000000, 0x0000, 0x00000000},
        {RGB(0x12, 0x34, 0x56), 0x11AA, RGB(0x10, 0x34, 0x52)},
        {RGB(0x07, 0x03, 0x07), 0x0000, 0x00000000}, // low bits are dropped
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KitColorTo565(c.in), c.packed) << std::hex << c.in;
        EXPECT_EQ(Kit565ToColor(c.packed), c.back) << std::hex << c.in;
    }
}

// Key and pixel reads must return the same form of a colour, or comparing them would fail. Reads
// just outside the 2 x 1 picture give KIT_NO_PIXEL, which must differ from the key so that a
// missing pixel is not taken for a transparent one.
TEST(KitColor, KeyReadsBackAsThePixelReadOfTheSameColour)
{
    CKitSurface s;
    Paint(s, {"KG"});
    for (COLORREF key : {COLORREF(0x00FF00FF), COLORREF(0x0000FF00)})
    {
        s.SetColorKey(key);
        EXPECT_EQ(s.GetColorKey(), key);
    }
    s.SetColorKey(0x00FF00FF);
    EXPECT_EQ(s.GetPixel(0, 0), s.GetColorKey());
    EXPECT_EQ(s.GetPixel(1, 0), 0x0000FF00u);
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 1}, {0, -1}})
    {
        EXPECT_EQ(s.GetPixel(x, y), KIT_NO_PIXEL);
        EXPECT_NE(s.GetPixel(x, y), s.GetColorKey());
    }
}

// The case 4096 x 4097 is refused although both sides are below the accepted 16384, so the area
// counts as well as the sides.
TEST(KitSurface, CreateRefusesBadSizesAndLeavesNoPixels)
{
    const struct
    {
        LONG w, h;
        HRESULT hr;
    } cases[] = {
        {3, 2, S_OK},          {0, 1, E_INVALIDARG},         {1, 0, E_INVALIDARG},
        {-1, 5, E_INVALIDARG}, {16385, 1, E_INVALIDARG},     {4096, 4097, E_INVALIDARG},
        {16384, 1, S_OK},      {1, KIT_MAX_DIMENSION, S_OK},
    };
    for (const auto& c : cases)
    {
        CKitSurface s;
        // The surface already holds a picture, so a refused size must also drop the old pixels,
        // and an accepted one must not show them.
        Paint(s, {"WW"});
        EXPECT_EQ(s.CreateSurface(KIT_CREATE_CLEAR, c.w, c.h), c.hr) << c.w << "x" << c.h;
        if (c.hr == S_OK)
        {
            EXPECT_EQ(s.GetWidth(), c.w);
            EXPECT_EQ(s.GetHeight(), c.h);
            // The last pixel is the one that a buffer cleared too short would miss.
            EXPECT_EQ(s.GetPixel(c.w - 1, c.h - 1), 0u);
        }
        else
        {
            EXPECT_FALSE(s.HasPixels());
            EXPECT_EQ(s.GetWidth(), 0);
        }
    }
}

TEST(KitSurface, ReleaseLockAndCopy)
{
    CKitSurface a, b;
    Paint(a, {"RG", "BW", "KY"});
    a.SetColorKey(0x0000FF00);

    KitLockInfo lock{};
    ASSERT_EQ(a.Lock(&lock), S_OK);
    EXPECT_EQ(lock.nWidth, 2);
    EXPECT_EQ(lock.nHeight, 3);
    // Pitches are in bytes: 2 for a pixel and 2 * 2 = 4 for a row. The pixel pointer steps in
    // 16-bit units, hence the division by 2 below.
    EXPECT_EQ(lock.nXPitch, 2);
    EXPECT_EQ(lock.nYPitch, 4);
    EXPECT_EQ(lock.pPixels[lock.nYPitch / 2], 0x001F); // the first pixel of the second row
    EXPECT_EQ(a.Unlock(), S_OK);
    // An Unlock with no lock held is an error.
    EXPECT_EQ(a.Unlock(), ERR_FAILED);

    b.SetColorKey(0x00FF00FF);
    ASSERT_EQ(b.CopySurface(&a), S_OK);
    EXPECT_EQ(PictureOf(b), (Picture{"RG", "BW", "KY"}));
    EXPECT_EQ(b.GetColorKey(), 0x00FF00FFu); // the copy keeps its own key
    EXPECT_EQ(b.CopySurface(nullptr), E_INVALIDARG);

    a.ReleaseSurface();
    EXPECT_EQ(a.GetWidth(), 0);
    EXPECT_EQ(a.GetHeight(), 0);
    EXPECT_EQ(a.Lock(&lock), ERR_FAILED);
    // A refused copy leaves the target's pixels alone, as the last check in this test confirms.
    EXPECT_EQ(b.CopySurface(&a), E_INVALIDARG);
    // Drawing from or into a surface without pixels draws nothing.
    EXPECT_EQ(b.Blt(0, 0, &a, nullptr), S_OK);
    EXPECT_EQ(a.Blt(0, 0, &b, nullptr), S_OK);
    EXPECT_EQ(a.FillRect(nullptr, 0), S_OK);
    EXPECT_EQ(PictureOf(b), (Picture{"RG", "BW", "KY"}));
}

// Green has 64 levels, so all of them are tried there, and red and blue only below 32. An exact
// half cannot occur, since 2 * a * (s - d) is even and 255 times an odd number is odd, so the
// rounding direction for halves does not matter. For example, s = 63, d = 0, a = 128 gives 31.6,
// so 32.
TEST(KitSpan, BlendIsTheRoundedFormulaForEveryChannelValue)
{
    for (unsigned a = 0; a <= 255; ++a)
        for (unsigned s = 0; s < 64; ++s)
            for (unsigned d = 0; d < 64; ++d)
            {
                // The conversion to double comes before the subtraction, because unsigned s - d
                // would wrap when d is larger.
                unsigned want = (unsigned)std::lround(d + ((double)s - d) * a / 255.0);
                WORD got = KitBlend565((WORD)(s << 5), (WORD)(d << 5), a);
                ASSERT_EQ((got >> 5) & 63u, want) << "s=" << s << " d=" << d << " a=" << a;
                if (s < 32 && d < 32)
                {
                    ASSERT_EQ(KitBlend565((WORD)(s << 11), (WORD)(d << 11), a) >> 11, want);
                    // Compares the whole word, so blue spilling into green would fail too.
                    ASSERT_EQ(KitBlend565((WORD)s, (WORD)d, a), want);
                }
            }
}

// The six green bits are widened by repeating their top two: 0x8410 has green 32, giving 128 + 2 =
// 130.
TEST(KitSpan, MaskAlphaWidensTheGreenChannel)
{
    EXPECT_EQ(KitMaskAlpha(0x0000), 0u);
    EXPECT_EQ(KitMaskAlpha(0xFFFF), 255u);
    EXPECT_EQ(KitMaskAlpha(0x07E0), 255u);
    EXPECT_EQ(KitMaskAlpha(0xF81F), 0u);   // red and blue play no part
    EXPECT_EQ(KitMaskAlpha(0x8410), 130u); // 8GA grey 128
}

namespace
{
// A fixed pseudo-random row, so the span loops see every lane position and tail length.
std::vector<WORD> Row(int n, unsigned seed)
{
    // The same seed gives the same row in each run, so a failure can be repeated. The unsigned
    // arithmetic may wrap freely.
    std::vector<WORD> row((size_t)n);
    for (WORD& p : row)
    {
        seed = seed * 1103515245u + 12345u;
        p = (WORD)(seed >> 12);
    }
    return row;
}
} // namespace

// Both widths of the loops (where the processor has the wide ones), every length, every lane position.
TEST(KitSpan, RowLoopsAgreeWithThePixelFormulaAtEveryLength)
{
    const WORD key = 0xF81F, color = 0x1234;
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 1; n <= 70; ++n)
        {
            // The first pass asks for the wide loops and the second turns them off, with the same
            // rows in both.
            KitSpan::UseWideLoops(pass == 0);
            std::vector<WORD> src = Row(n, 1u + n), dst = Row(n, 100u + n), mask = Row(n, 200u + n);
            // Puts in at least one key pixel, which random values may lack. At length 1 it is the
            // whole row.
            src[(size_t)(n / 2)] = key;
            for (DWORD flags = 0; flags < 8; ++flags)
                for (unsigned o : {0u, 1u, 128u, 254u, 255u})
                {
                    std::vector<WORD> got = dst;
                    KitSpan::Blit(got.data(), src.data(), n, flags, key, color, o);
                    for (int i = 0; i < n; ++i)
                    {
                        WORD want = dst[(size_t)i];
                        // The key is tested against the source pixel even when a fill colour
                        // replaces it, so a keyed fill paints the shape of the source. Without the
                        // opacity flag, o must have no effect.
                        if (!((flags & KIT_BLT_KEYSRC) && src[(size_t)i] == key))
                        {
                            WORD s = (flags & KIT_BLT_COLORFILL) ? color : src[(size_t)i];
                            want = (flags & KIT_BLT_OPACITY) ? KitBlend565(s, dst[(size_t)i], o) : s;
                        }
                        ASSERT_EQ(got[(size_t)i], want)
                            << "n=" << n << " i=" << i << " flags=" << flags << " o=" << o;
                    }
                }
            for (unsigned o : {1u, 77u, 128u, 255u})
            {
                std::vector<WORD> fill = dst, alpha = dst;
                KitSpan::FillBlend(fill.data(), n, color, o);
                KitSpan::AlphaBlit(alpha.data(), src.data(), mask.data(), n, o);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ(fill[(size_t)i], KitBlend565(color, dst[(size_t)i], o)) << n << " " << i;
                    unsigned a = KitMaskAlpha(mask[(size_t)i]);
                    // The mask's alpha is scaled by the opacity and rounded to a whole number
                    // before blending: 130 at 128 gives 65.25, so 65. Rounding only once at the
                    // end could give other pixels.
                    a = (unsigned)std::lround(a * o / 255.0);
                    ASSERT_EQ(alpha[(size_t)i], KitBlend565(src[(size_t)i], dst[(size_t)i], a))
                        << n << " " << i;
                }
            }
        }
    // The choice of loops is not tied to an object and outlasts the test, so the wide ones are
    // turned on again for the tests that follow.
    KitSpan::UseWideLoops(true);
}
