#include "core/graphics/TextDrawing.h"
#include "tests/support/KitPictures.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace
{
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// 'A' is 4 pixels of red, 'B' 5 of green, '?' 1 of blue; the alpha is opaque except one column of 'B'.
void MakeFont(CBitmapFont& font, LONG spacing)
{
    const Picture rows = {"KWWWWKWWWWWKWK", "KRRRRKGGGGGKBK", "KRRRRKGGGGGKBK"};
    std::vector<WORD> px;
    for (const std::string& r : rows)
        for (char c : r)
            px.push_back(PictureColor(c));
    std::vector<BYTE> image = EbmWrite565(14, 3, px);
    std::vector<BYTE> grey(14 * 3, 255);
    grey[14 + 10] = grey[28 + 10] = 0; // B's last column is see-through
    std::vector<BYTE> alpha = EbmWrite8GA(14, 3, grey);
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), Block(alpha), alpha.size()), S_OK);
    ASSERT_EQ(font.BuildGlyphMap(u"AB?", COLOR_KEY, 0, spacing), S_OK);
}

// One row as letters.
std::string Row(const CKitSurface& s, int y)
{
    Picture p = PictureOf(s);
    return p[(size_t)y];
}

const Picture kBlank = {std::string(24, 'D'), std::string(24, 'D')};
} // namespace

TEST(TextWithFont, PositionsAndAlignment)
{
    CBitmapFont font;
    MakeFont(font, 1);
    const struct
    {
        DWORD align;
        LONG x;
        std::string want;
    } cases[] = {
        // "AB" is 9 pixels of glyphs; the spacing only moves B.
        {1, 10, "DDDDDDDDDDRRRRDGGGGDDDDD"},
        {KIT_TEXT_CENTER, 14, "DDDDDDDDDDRRRRDGGGGDDDDD"}, // 14 - 9 / 2
        {KIT_TEXT_RIGHT, 19, "DDDDDDDDDDRRRRDGGGGDDDDD"},  // 19 - 9
        {KIT_TEXT_CENTER, 0, "DGGGGDDDDDDDDDDDDDDDDDDD"},  // starts at -4: A is cut off, B at 1
        {0, -4, "DGGGGDDDDDDDDDDDDDDDDDDD"},
    };
    for (const auto& c : cases)
    {
        CKitSurface dst;
        Paint(dst, kBlank);
        ASSERT_EQ(DrawTextWithFont(&dst, c.x, 0, u"AB", &font, c.align, nullptr, 0, nullptr), S_OK);
        EXPECT_EQ(Row(dst, 0), c.want) << c.align << " " << c.x;
    }
}

TEST(TextWithFont, SpacingUnknownCharactersOpacityAndRefusals)
{
    CBitmapFont font;
    MakeFont(font, 2);
    CKitSurface dst;
    Paint(dst, kBlank);
    // A character outside the code page draws as '?'; 'C' has no glyph and advances by the spacing only.
    ASSERT_EQ(DrawTextWithFont(&dst, 0, 0, u"A\u4E00CB", &font, 1, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(Row(dst, 0), "RRRRDDBDDDDGGGGDDDDDDDDD");

    // Only the opacity passes on; the colour flag is dropped.
    Paint(dst, kBlank);
    KitEffect fx{RGB(255, 255, 0), 128, 0, {0, 0}};
    ASSERT_EQ(DrawTextWithFont(&dst, 0, 0, u"A", &font, 1, nullptr, KIT_BLT_OPACITY | KIT_BLT_COLORFILL, &fx),
              S_OK);
    WORD half = PixelAt(dst, 0, 0);
    EXPECT_EQ(half >> 11, (WORD)std::lround(8 + (31 - 8) * 128 / 255.0));
    EXPECT_EQ((half >> 5) & 63, (WORD)std::lround(16 * 127 / 255.0));

    Paint(dst, kBlank);
    EXPECT_EQ(DrawTextWithFont(&dst, 0, 0, u"", &font, 1, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(DrawTextWithFont(&dst, 0, 0, nullptr, &font, 1, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(PictureOf(dst), kBlank);
    EXPECT_EQ(DrawTextWithFont(&dst, 0, 0, u"A", nullptr, 1, nullptr, 0, nullptr), E_INVALIDARG);

    CBitmapFont noGlyphs;
    std::vector<BYTE> image = EbmWrite565(2, 2, {0, 0, 0, 0});
    std::vector<BYTE> alpha = EbmWrite8GA(2, 2, {0, 0, 0, 0});
    ASSERT_EQ(CreateFontSurfaces(&noGlyphs, 0, Block(image), image.size(), Block(alpha), alpha.size()), S_OK);
    EXPECT_EQ(DrawTextWithFont(&dst, 0, 0, u"A", &noGlyphs, 1, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(TextWithFont, FontWithoutAlphaIsDrawnByTheKit)
{
    CBitmapFont font;
    const Picture rows = {"KWWKWK", "KRKKBK"};
    std::vector<WORD> px;
    for (const std::string& r : rows)
        for (char c : r)
            px.push_back(PictureColor(c));
    std::vector<BYTE> image = EbmWrite565(6, 2, px);
    ASSERT_EQ(CreateFontSurfaces(&font, 0, Block(image), image.size(), nullptr, 0), S_OK);
    ASSERT_EQ(font.BuildGlyphMap(u"xy", COLOR_KEY, 0, 1), S_OK);
    EXPECT_EQ(font.m_nGlyphCount, 0); // only the kit's table
    CKitSurface dst;
    Paint(dst, kBlank);
    ASSERT_EQ(DrawTextWithFont(&dst, 1, 0, u"xy", &font, 1, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(Row(dst, 0), "DRDDBDDDDDDDDDDDDDDDDDDD"); // keyed, spacing 1
}

TEST(TextDefault, RecolorsExactlyTheInkOfTheBuiltinFont)
{
    // A font made from the built-in image, standing in for the global one during the test.
    size_t packed = 0;
    const BYTE* stream = BuiltinFontStream(&packed);
    void* buffer = std::malloc(BUILTIN_FONT_BUFFER);
    uLongf size = BUILTIN_FONT_BUFFER;
    ASSERT_EQ(uncompress((BYTE*)buffer, &size, stream, (uLong)packed), Z_OK);
    CGameSurface image;
    ASSERT_EQ(image.CreateFromMemory(0, buffer, size), S_OK);
    CBitmapFont font;
    ASSERT_EQ(font.CopySurface(&image), S_OK);
    ASSERT_EQ(font.SetCharset(CHARSET_EN), S_OK);

    CKitSurface dst;
    ASSERT_EQ(dst.CreateSurface(0, 40, 20), S_OK);
    dst.FillRect(nullptr, RGB(255, 255, 255));
    EXPECT_EQ(DrawTextDefault(&dst, 3, 1, u"Ag~", RGB(255, 0, 0), 1, nullptr, 0, nullptr), ERR_FAILED);

    ASSERT_EQ(g_pBuiltinFont, nullptr);
    g_pBuiltinFont = &font;
    KitEffect fx{0, 255, 0, {0, 0}};
    HRESULT hr = DrawTextDefault(&dst, 3, 1, u"Ag~", RGB(255, 0, 0), 1, nullptr, 0, &fx);
    g_pBuiltinFont = nullptr;
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(fx.crColor, RGB(255, 0, 0)); // the caller's record carries the colour

    // Every destination pixel is red exactly where the font image has ink in the glyph's cell.
    const WCHAR text[] = u"Ag~";
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            bool ink = false;
            int cell = (x - 3) / 8, cx = (x - 3) % 8, cy = y - 1 + 1;
            if (x >= 3 && cell < 3 && y >= 1 && cy <= 17)
                ink = PixelAt(font, 1 + 17 * (text[cell] - 32) + cx, cy) == 0x0000;
            ASSERT_EQ(PixelAt(dst, x, y), ink ? 0xF800 : 0xFFFF) << x << "," << y;
        }
}
