/*
 * Draws a font image in memory and loads it through the base class. Each character becomes a solid
 * block below a white run in row 0; the image and the optional alpha mask are encoded, copied to
 * blocks and passed to CreateFontSurfaces, after which BuildGlyphMap ties the glyphs to the
 * characters.
 */
#include "tests/support/CTestFont.h"

#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}
} // namespace

CTestFont::CTestFont(const WCHAR* chars, int glyphWidth, int height, WORD color, bool alpha, LONG spacing)
{
    int count = (int)std::char_traits<WCHAR>::length(chars);
    // One empty column stands before each glyph and one after the last: 3 glyphs of width 5 need 1
    // + 3 * 6 = 19 columns and start at 1, 7 and 13.
    int width = 1 + count * (glyphWidth + 1);
    std::vector<WORD> pixels((size_t)width * height, COLOR_KEY_565);
    std::vector<BYTE> grey((size_t)width * height, 0);
    for (int i = 0; i < count; ++i)
    {
        int left = 1 + i * (glyphWidth + 1);
        for (int x = left; x < left + glyphWidth; ++x)
        {
            pixels[x] = 0xFFFF; // the glyph's run in row 0
            // From row 1, so the marker run keeps its white and stays 0 in the mask.
            for (int y = 1; y < height; ++y)
            {
                pixels[(size_t)y * width + x] = color;
                grey[(size_t)y * width + x] = 255;
            }
        }
    }
    std::vector<BYTE> image = EbmWrite565((DWORD)width, (DWORD)height, pixels);
    void* alphaBlock = nullptr;
    size_t alphaSize = 0;
    if (alpha)
    {
        std::vector<BYTE> mask = EbmWrite8GA((DWORD)width, (DWORD)height, grey);
        alphaBlock = Block(mask);
        alphaSize = mask.size();
    }
    EXPECT_EQ(S_OK, CreateFontSurfaces(this, 0, Block(image), image.size(), alphaBlock, alphaSize));
    EXPECT_EQ(S_OK, BuildGlyphMap(chars, COLOR_KEY, 0, spacing));
}
