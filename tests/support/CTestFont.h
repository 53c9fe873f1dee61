// A bitmap font made in memory for tests: every character of the list is a solid block of one width
// and the font's height less row 0, in one colour, with or without an alpha surface (opaque where the
// glyphs are). Text in it measures (glyph width + spacing) per character.
#pragma once

#include "core/graphics/CBitmapFont.h"

class CTestFont : public CBitmapFont
{
public:
    // height is the font image's height (row 0 marks the glyphs, so glyphs are height - 1 rows).
    CTestFont(const WCHAR* chars, int glyphWidth, int height, WORD color = 0xFFFF, bool alpha = false,
              LONG spacing = 0);
};
