// Renders characters of a TrueType font with FreeType (build-time tools only).
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

// One rendered character: coverage 0..255, placed relative to the pen on the baseline.
struct RenderedGlyph
{
    int width = 0;
    int height = 0;
    int left = 0;    // from the pen to the first column
    int top = 0;     // from the baseline up to the first row
    int advance = 0; // pen step in pixels
    std::vector<BYTE> coverage;
};

class CFontRenderer
{
public:
    CFontRenderer();
    ~CFontRenderer();
    CFontRenderer(const CFontRenderer&) = delete;
    CFontRenderer& operator=(const CFontRenderer&) = delete;

    // False (with a message in *error) when the font cannot be read.
    bool Open(const std::string& path, int pixelSize, std::string* error);
    // Two-level pixels (0 or 255) when mono, else antialiased. False when the font lacks the character.
    bool Render(char32_t ch, bool mono, RenderedGlyph* out) const;
    int Ascender() const;  // pixels above the baseline
    int Descender() const; // pixels below the baseline (positive)
    // The pen's advance over a text (characters the font lacks add nothing).
    int TextWidth(const std::u32string& text) const;
    // Pixels above the baseline of the capitals: the top of 'H', or the ascender when the font lacks it.
    int CapHeight() const;

private:
    struct SFace;
    std::unique_ptr<SFace> m_pFace;
};

// The characters of a UTF-8 text, one for each of its UTF-16 units.
std::u32string FontChars(const std::string& utf8);

// The first DejaVu font of the system with the given file name (e.g. "DejaVuSansMono.ttf"), or "".
std::string FindDejaVuFont(const std::string& fileName);
