#include "tools/lib/FontArt.h"
#include "tools/lib/TextLines.h"

#include "tools/lib/EbmWriter.h"

#include <cstdio>

namespace
{
constexpr WORD INK = 0x0000, PAPER = 0xF81F, MARK = 0xFFFF;
constexpr int STRIP_WIDTH = 2740, STRIP_HEIGHT = FONT_CELL_HEIGHT + 1;
} // namespace

bool ParseFontArt(const std::string& text, FontArt* art, std::string* error)
{
    int lineNo = 0, row = FONT_CELL_HEIGHT;
    char32_t current = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    for (const std::string& line : SplitLines(text))
    {
        ++lineNo;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '=')
        {
            if (row != FONT_CELL_HEIGHT)
                return fail("the previous character has too few rows");
            unsigned code = 0;
            if (std::sscanf(line.c_str(), "= U+%x", &code) != 1)
                return fail("expected \"= U+XXXX\"");
            current = code;
            if (art->count(current))
                return fail("the character comes twice");
            (*art)[current] = FontCell{};
            row = 0;
            continue;
        }
        if (row >= FONT_CELL_HEIGHT)
            return fail("a row outside a character");
        if (line.size() != FONT_CELL_WIDTH || line.find_first_not_of("#.") != std::string::npos)
            return fail("a row must be 8 characters of '#' and '.'");
        (*art)[current][(size_t)row++] = line;
    }
    if (row != FONT_CELL_HEIGHT)
        return fail("the last character has too few rows");
    return true;
}

std::string FormatFontArt(const FontArt& art)
{
    std::string out;
    char head[32];
    for (const auto& [ch, cell] : art)
    {
        std::snprintf(head, sizeof head, "= U+%04X", (unsigned)ch);
        out += head;
        if (ch > 32 && ch < 127)
            out += std::string(" ") + (char)ch;
        out += "\n";
        for (const std::string& r : cell)
            out += r + "\n";
    }
    return out;
}

char32_t BuiltinFontCellChar(int cell)
{
    if (cell < 95)
        return (char32_t)(32 + cell);
    // The Cyrillic capitals, then the small letters, each with Yo after Ye.
    int i = cell - 95;
    bool small = i >= 33;
    i %= 33;
    char32_t first = small ? 0x0430 : 0x0410, yo = small ? 0x0451 : 0x0401;
    if (i < 6)
        return first + (char32_t)i;
    if (i == 6)
        return yo;
    return first + (char32_t)(i - 1);
}

std::vector<BYTE> BuiltinFontImage(const FontArt& art)
{
    std::vector<WORD> pixels((size_t)STRIP_WIDTH * STRIP_HEIGHT, PAPER);
    for (int cell = 0; cell < FONT_CELLS; ++cell)
    {
        int left = 1 + FONT_CELL_STEP * cell;
        for (int x = 0; x < FONT_CELL_WIDTH; ++x)
            pixels[(size_t)(left + x)] = MARK;
        auto it = art.find(BuiltinFontCellChar(cell));
        if (it == art.end())
            continue;
        for (int y = 0; y < FONT_CELL_HEIGHT; ++y)
            for (int x = 0; x < FONT_CELL_WIDTH; ++x)
                if (it->second[(size_t)y][(size_t)x] == '#')
                    pixels[(size_t)(y + 1) * STRIP_WIDTH + (size_t)(left + x)] = INK;
    }
    return EbmWrite565(STRIP_WIDTH, STRIP_HEIGHT, pixels, 1, STRIP_WIDTH, 0x00FF00FF);
}
