/*
 * Checks that the packed font image built into the program matches the glyph text it is made from,
 * and that the text format parses strictly. The glyph text is found through FZ_SOURCE_DIR, which
 * must be set for the run.
 */
#include "tools/lib/FontArt.h"
#include "core/graphics/CBitmapFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <zlib.h>

TEST(FontArt, ProgramHoldsTheImageOfItsGlyphText)
{
    std::ifstream in(std::string(std::getenv("FZ_SOURCE_DIR")) + "/tools/fontart/builtin_font.txt");
    ASSERT_TRUE(in) << "the glyph text is missing";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontArt art;
    std::string error;
    ASSERT_TRUE(ParseFontArt(text, &art, &error)) << error;
    for (char32_t c = 32; c < 127; ++c)
        EXPECT_EQ(art.count(c), 1u) << (int)c;

    std::vector<BYTE> want = BuiltinFontImage(art);
    size_t packed = 0;
    const BYTE* stream = BuiltinFontStream(&packed);
    std::vector<BYTE> got(BUILTIN_FONT_BUFFER);
    // uncompress takes the buffer capacity in size and puts the real length there, so the buffer
    // has to be cut to it before the comparison. Comparing unpacked images keeps the result
    // independent of how zlib packed them.
    uLongf size = (uLongf)got.size();
    ASSERT_EQ(uncompress(got.data(), &size, stream, (uLong)packed), Z_OK);
    got.resize(size);
    EXPECT_TRUE(got == want) << "core/BuiltinFontData.inc is stale: run mkfont";
}

TEST(FontArt, CellsAndParsing)
{
    // Cells 0 to 94 hold the characters 32 to 126, then come 33 capital and 33 small Russian
    // letters. Ё follows Е as in the alphabet, not as in Unicode, so Ж is cell 102 instead of 101.
    EXPECT_EQ(BuiltinFontCellChar(0), U' ');
    EXPECT_EQ(BuiltinFontCellChar(7), U'\''); // the apostrophe, as the font is mapped
    EXPECT_EQ(BuiltinFontCellChar(94), U'~');
    EXPECT_EQ(BuiltinFontCellChar(95), U'А');
    EXPECT_EQ(BuiltinFontCellChar(100), U'Е');
    EXPECT_EQ(BuiltinFontCellChar(101), U'Ё');
    EXPECT_EQ(BuiltinFontCellChar(102), U'Ж');
    EXPECT_EQ(BuiltinFontCellChar(127), U'Я');
    EXPECT_EQ(BuiltinFontCellChar(128), U'а');
    EXPECT_EQ(BuiltinFontCellChar(134), U'ё');
    EXPECT_EQ(BuiltinFontCellChar(160), U'я');

    // A glyph is 17 rows of 8 characters.
    std::string cell;
    for (int i = 0; i < 17; ++i)
        cell += i == 3 ? "..##....\n" : "........\n";
    FontArt art;
    std::string error;
    ASSERT_TRUE(ParseFontArt("; a comment\n= U+0041 A\n" + cell, &art, &error)) << error;
    EXPECT_EQ(art[U'A'][3], "..##....");
    EXPECT_EQ(FormatFontArt(art), "= U+0041 A\n" + cell);

    // In order: too few rows, a code without U+, rows before a heading, a heading without rows,
    // and a character that is no pixel.
    const char* bad[] = {"= U+0041\n........\n", "= 41\n", "........\n", "= U+0041\n",
                         "= U+0041\n..x.....\n"};
    for (const char* b : bad)
    {
        FontArt a;
        EXPECT_FALSE(ParseFontArt(b, &a, &error)) << b;
    }
    FontArt twice;
    EXPECT_FALSE(ParseFontArt("= U+0041\n" + cell + "= U+0041\n" + cell, &twice, &error));
    EXPECT_NE(error.find("twice"), std::string::npos);
}
