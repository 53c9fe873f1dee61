// Makes the built-in font: reads its glyphs as text and writes the packed image as a C++ include.
//   mkfont GLYPHS.txt OUT.inc       the packed font for the program
//   mkfont --draft FONT.ttf SIZE    prints glyphs rendered from a TrueType font as a starting point
#include "tools/lib/FontArt.h"
#include "tools/lib/FontRender.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <sstream>
#include <zlib.h>

namespace
{
// Renders a glyph for each cell of the built-in font and prints the set as text, with '#' for a
// set pixel and '.' for an empty one.
int Draft(const char* path, int size)
{
    CFontRenderer renderer;
    std::string error;
    if (!renderer.Open(path, size, &error))
    {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    // The baseline sits so that the descenders end on the last row.
    int baseline = FONT_CELL_HEIGHT - 1 - renderer.Descender();
    FontArt art;
    for (int cell = 0; cell < FONT_CELLS; ++cell)
    {
        char32_t ch = BuiltinFontCellChar(cell);
        RenderedGlyph g;
        // A character that does not render gets no entry in the art.
        if (!renderer.Render(ch, true, &g))
            continue;
        FontCell rows;
        rows.fill(std::string(FONT_CELL_WIDTH, '.'));
        // Centres the advance in the cell: one that is 2 narrower than the cell moves right by 1.
        // A wider one gives a negative shift, and the test below cuts off what falls outside.
        int shift = (FONT_CELL_WIDTH - g.advance) / 2;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                // The glyph's first row lies g.top rows above the baseline, and its first column
                // g.left from the shifted origin.
                int cx = g.left + x + shift, cy = baseline - g.top + y;
                if (cx >= 0 && cx < FONT_CELL_WIDTH && cy >= 0 && cy < FONT_CELL_HEIGHT &&
                    g.coverage[(size_t)y * g.width + x] >= 128)
                    rows[(size_t)cy][(size_t)cx] = '#';
            }
        art[ch] = rows;
    }
    std::fputs(FormatFontArt(art).c_str(), stdout);
    return ToolFlushStdout("mkfont") ? 0 : 1;
}

// Glyph text becomes art, then an image, then a zlib stream, then C++ source. The output is
// written last, so an earlier failure leaves it untouched.
int Pack(const char* glyphsPath, const char* outPath)
{
    std::string text, error;
    if (!ToolReadFile(glyphsPath, &text, &error))
    {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    FontArt art;
    if (!ParseFontArt(text, &art, &error))
    {
        std::fprintf(stderr, "mkfont: %s: %s\n", glyphsPath, error.c_str());
        return 1;
    }
    std::vector<BYTE> image = BuiltinFontImage(art);
    // compressBound gives the worst case, so the buffer is large enough. compress2 then sets
    // packedSize to the real length, and the code below must use that, as the vector keeps its
    // larger size.
    uLongf packedSize = compressBound((uLong)image.size());
    std::vector<BYTE> packed(packedSize);
    if (compress2(packed.data(), &packedSize, image.data(), (uLong)image.size(), 9) != Z_OK)
    {
        std::fprintf(stderr, "mkfont: packing failed\n");
        return 1;
    }
    std::ostringstream out;
    out << "// The built-in font: a zlib stream of an eBM image of " << image.size()
        << " bytes. Made by mkfont from tools/fontart/builtin_font.txt.\n";
    out << "static const BYTE kBuiltinFontStream[" << packedSize << "] = {";
    for (uLongf i = 0; i < packedSize; ++i)
    {
        // Starts a new row at every 16th byte, including the first.
        if (i % 16 == 0)
            out << "\n   ";
        // Without the cast the stream would print a BYTE as a character, not as a number.
        out << " " << (unsigned)packed[i] << ",";
    }
    out << "\n};\n";
    std::string include = out.str();
    if (!ToolWriteFile(outPath, include.data(), include.size(), &error))
    {
        std::fprintf(stderr, "mkfont: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--draft")
        return Draft(argv[2], std::atoi(argv[3]));
    if (argc == 3)
        return Pack(argv[1], argv[2]);
    std::fprintf(stderr, "usage: mkfont GLYPHS.txt OUT.inc | mkfont --draft FONT.ttf SIZE\n");
    return 2;
}
