// The built-in font's glyphs as text, and the font image made from them.
//
// The text holds one block per character: a line "= U+0041" (or "= U+0041 A"), then 17 rows of 8
// characters, '#' for ink and '.' for paper. Lines starting with ';' are comments.
#pragma once

#include "platform/Types.h"

#include <array>
#include <map>
#include <string>
#include <vector>

constexpr int FONT_CELL_WIDTH = 8;
constexpr int FONT_CELL_HEIGHT = 17;
constexpr int FONT_CELLS = 161;
constexpr int FONT_CELL_STEP = 17; // 8 glyph columns and 9 separator columns

using FontCell = std::array<std::string, FONT_CELL_HEIGHT>;
using FontArt = std::map<char32_t, FontCell>;

// False with a message (and its line) in *error.
bool ParseFontArt(const std::string& text, FontArt* art, std::string* error);
std::string FormatFontArt(const FontArt& art);

// The built-in font image: an eBM "565" strip of 2740 x 18 with the magenta key. Row 0 marks the 161
// cells in white between magenta separators; rows 1..17 hold the glyphs in black on magenta. Cells 0..94
// show ASCII 32..126; the others the Cyrillic capitals and small letters (blank where the art has none).
std::vector<BYTE> BuiltinFontImage(const FontArt& art);
// The character shown in a cell of the built-in font.
char32_t BuiltinFontCellChar(int cell);
