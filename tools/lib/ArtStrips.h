// Art written out for the game: eBM strips of frames side by side, masks, and font strips.
#pragma once

#include "tools/lib/CArtImage.h"
#include "tools/lib/FontRender.h"

// The frames side by side in a "565" eBM with the magenta key: wholly clear pixels become magenta, every
// other pixel keeps its colour (the mask blends the soft edges), and pixels that would read as magenta
// are moved off it. All frames share the first frame's size.
std::vector<BYTE> ArtStrip565(const std::vector<CArtImage>& frames);
// The alpha of the frames as an "8GA" strip of the same layout.
std::vector<BYTE> ArtStrip8GA(const std::vector<CArtImage>& frames);

// A font for the game: the image (row 0 marks each glyph with white between magenta separator columns,
// the glyph rows below hold the colour wherever the glyph covers a pixel, magenta elsewhere) and its
// alpha (the coverage; row 0 clear), one glyph per character of the list, in the list's order. The glyph
// rows are the font's ascent and descent; a mark above a letter (Ё) that would rise above them comes down
// into the gap beneath it, as long as a blank row stays between them.
struct ArtFontStrip
{
    std::vector<BYTE> image;
    std::vector<BYTE> alpha;
    int width = 0;
    int height = 0;
};
// The characters of apart keep their ink off both ends of their advance (an eighth of it, at least a
// column each), so that a row of them (a row of "_") shows each one as a mark of its own; their advance
// stays. False with a message when the font lacks a character.
bool ArtRenderFont(const CFontRenderer& font, const std::u32string& chars, ArtColor color, ArtFontStrip* out,
                   std::string* error, const std::u32string& apart = U"");
