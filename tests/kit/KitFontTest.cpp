/*
 * Checks CKitFont from glyph scan to drawn text. A strip is painted into the font, BuildGlyphs
 * cuts it into glyphs at the separator colour in row 0 and gives them to the characters in order,
 * and GetStringWidth and CKitSurface::DrawText then use those glyphs. The pixels must be painted
 * before BuildGlyphs, which fails on an empty font.
 */
#include "platform/kit/CKitFont.h"
#include "tests/support/KitPictures.h"

#include <gtest/gtest.h>

namespace
{
// Row 0 parts the glyphs: 'A' is three columns wide, 'B' four; the last run is never closed.
const Picture kStrip = {
    "KWWWKWWWWKWWWWWWWWWW", //
    "KRKRKGGGGKWWWWWWWWWW", //
    "KRRRKGKKGKWWWWWWWWWW", //
    "KRKRKGGGGKWWWWWWWWWW", //
    "KKKKKKKKKKWWWWWWWWWW", //
};

void ExpectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

// The first column that differs from the background, or -1.
int FirstDrawnColumn(const CKitSurface& s)
{
    // Goes column by column, so the answer is the leftmost hit in any row. 0x4208 is the 'D' that
    // the text surfaces are painted with.
    for (int x = 0; x < s.GetWidth(); ++x)
        for (int y = 0; y < s.GetHeight(); ++y)
            if (PixelAt(s, x, y) != 0x4208)
                return x;
    return -1;
}
} // namespace

TEST(KitFont, GlyphScanOfTheSeparatorRow)
{
    CKitFont font;
    Paint(font, kStrip);
    ASSERT_EQ(font.BuildGlyphs(u"AB", 0x00FF00FF, 0, 1), S_OK);
    RECT r;
    ASSERT_TRUE(font.GetGlyph(u'A', &r));
    // Glyphs start below the separator row, and right and bottom are exclusive: 'A' fills columns
    // 1 to 3 and rows 1 to 4.
    ExpectRect(r, 1, 1, 4, 5);
    ASSERT_TRUE(font.GetGlyph(u'B', &r));
    ExpectRect(r, 5, 1, 9, 5);
    EXPECT_FALSE(font.GetGlyph(u'C', &r));
    EXPECT_EQ(font.GetColorKey(), 0x00FF00FFu); // the separator becomes the key

    // Doubled separators make no empty glyph; wide characters keep their own codes.
    Paint(font, {"KWWKKKWWWK"});
    ASSERT_EQ(font.BuildGlyphs(u"\u0416x", 0x00FF00FF, 0, 0), S_OK);
    ASSERT_TRUE(font.GetGlyph(u'\u0416', &r));
    // The strip is a single row, so nothing lies below the separators and top equals bottom.
    ExpectRect(r, 1, 1, 3, 1);
    ASSERT_TRUE(font.GetGlyph(u'x', &r));
    ExpectRect(r, 6, 1, 9, 1);
    EXPECT_FALSE(font.GetGlyph(u'\u0016', &r)); // not confused with the low byte

    EXPECT_EQ(font.BuildGlyphs(u"", 0x00FF00FF, 0, 0), E_INVALIDARG);
    EXPECT_EQ(font.BuildGlyphs(nullptr, 0x00FF00FF, 0, 0), E_INVALIDARG);
    CKitFont empty;
    EXPECT_EQ(empty.BuildGlyphs(u"A", 0x00FF00FF, 0, 0), ERR_FAILED);
}

TEST(KitFont, StringWidthCountsSpacingForEveryCharacter)
{
    CKitFont font;
    Paint(font, kStrip);
    ASSERT_EQ(font.BuildGlyphs(u"AB", 0x00FF00FF, 0, 1), S_OK);
    // The spacing follows the last character too, so the width is 9 and not 8.
    EXPECT_EQ(font.GetStringWidth(u"AB"), 3 + 1 + 4 + 1);
    EXPECT_EQ(font.GetStringWidth(u"AZB"), 3 + 1 + 1 + 4 + 1); // no glyph: the spacing only
    EXPECT_EQ(font.GetStringWidth(u""), 0);
}

TEST(KitText, GlyphsAreKeyedAlignedAndRecoloured)
{
    CKitFont font;
    Paint(font, kStrip);
    ASSERT_EQ(font.BuildGlyphs(u"AB", 0x00FF00FF, 0, 1), S_OK);
    CKitSurface dst;
    const Picture blank = {"DDDDDDDDDDDDDDDDDDDD", "DDDDDDDDDDDDDDDDDDDD", "DDDDDDDDDDDDDDDDDDDD",
                           "DDDDDDDDDDDDDDDDDDDD"};

    Paint(dst, blank);
    ASSERT_EQ(dst.DrawText(2, 0, u"AB", &font, 1, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"DDRDRDGGGGDDDDDDDDDD", // rows 1.. of the glyphs, keyed
                                       "DDRRRDGDDGDDDDDDDDDD", //
                                       "DDRDRDGGGGDDDDDDDDDD", //
                                       "DDDDDDDDDDDDDDDDDDDD"}));

    // The width of 9 halves to 4, so centred text starts at 6. Right alignment counts the trailing
    // space: 'B' ends in column 13 and column 14 stays empty.
    const struct
    {
        DWORD align;
        LONG x;
        int first;
    } aligned[] = {{KIT_TEXT_CENTER, 10, 10 - 9 / 2}, {KIT_TEXT_RIGHT, 15, 15 - 9}, {1, 4, 4}, {0, 4, 4}};
    for (const auto& a : aligned)
    {
        Paint(dst, blank);
        ASSERT_EQ(dst.DrawText(a.x, 0, u"AB", &font, a.align, nullptr, 0, nullptr), S_OK);
        EXPECT_EQ(FirstDrawnColumn(dst), a.first) << a.align;
    }

    Paint(dst, blank);
    KitEffect fx{RGB(0, 0, 255), 255, 0, {0, 0}};
    // The key flag is not passed, yet the magenta parts of the glyphs stay background, so text is
    // keyed without it. Starting at y = 1, the fourth glyph row falls below the surface.
    ASSERT_EQ(dst.DrawText(0, 1, u"BA", &font, 0, nullptr, KIT_BLT_COLORFILL, &fx), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"DDDDDDDDDDDDDDDDDDDD", //
                                       "BBBBDBDBDDDDDDDDDDDD", //
                                       "BDDBDBBBDDDDDDDDDDDD", //
                                       "BBBBDBDBDDDDDDDDDDDD"}));
    EXPECT_EQ(dst.DrawText(0, 0, nullptr, &font, 0, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(dst.DrawText(0, 0, u"A", nullptr, 0, nullptr, 0, nullptr), E_INVALIDARG);
}
