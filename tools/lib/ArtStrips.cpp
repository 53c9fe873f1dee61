#include "tools/lib/ArtStrips.h"

#include "tools/lib/EbmWriter.h"

#include <algorithm>

namespace
{
constexpr WORD MAGENTA = 0xF81F;

WORD To565(ArtColor c)
{
    return (WORD)((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// Lays the frames side by side through a pixel function.
template <class T, class F>
std::vector<T> SideBySide(const std::vector<CArtImage>& frames, F pixel)
{
    int w = frames.empty() ? 0 : frames[0].Width(), h = frames.empty() ? 0 : frames[0].Height();
    int total = w * (int)frames.size();
    std::vector<T> out((size_t)total * h);
    for (size_t f = 0; f < frames.size(); ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                bool inside = x < frames[f].Width() && y < frames[f].Height();
                out[(size_t)y * total + f * w + x] =
                    pixel(inside ? frames[f].At(x, y) : ArtColor{0, 0, 0, 0});
            }
    return out;
}
// Coverage below 4 vanishes in the 5:6:5 alpha; it is left out altogether.
BYTE Ink(const RenderedGlyph& g, int x, int y)
{
    BYTE c = g.coverage[(size_t)y * g.width + x];
    return c >= 4 ? c : 0;
}

bool InkRow(const RenderedGlyph& g, int y)
{
    for (int x = 0; x < g.width; ++x)
        if (Ink(g, x, y) != 0)
            return true;
    return false;
}

// A mark above a letter (Ё, Ї, Ѓ) that would rise above the strip's first glyph row comes down into the
// gap between it and the letter, while a blank row stays between them: how far its rows (those above
// *gapStart) come down; 0 when nothing rises above, or when the gap is too narrow.
int MarkDrop(const RenderedGlyph& g, int ascent, int* gapStart)
{
    int top = 0;
    while (top < g.height && !InkRow(g, top))
        ++top;
    int over = 1 - (1 + ascent - g.top + top);
    if (top == g.height || over <= 0)
        return 0;
    int gap = top;
    while (gap < g.height && InkRow(g, gap))
        ++gap;
    int end = gap;
    while (end < g.height && !InkRow(g, end))
        ++end;
    if (end == g.height || end - gap < over + 1)
        return 0;
    *gapStart = gap;
    return over;
}
} // namespace

std::vector<BYTE> ArtStrip565(const std::vector<CArtImage>& frames)
{
    std::vector<WORD> px = SideBySide<WORD>(frames, [](ArtColor c) {
        if (c.a == 0)
            return MAGENTA;
        WORD p = To565(c);
        return p == MAGENTA ? (WORD)(MAGENTA - 1) : p;
    });
    DWORD w = frames.empty() ? 0 : (DWORD)frames[0].Width(),
          h = frames.empty() ? 0 : (DWORD)frames[0].Height();
    return EbmWrite565(w * (DWORD)frames.size(), h, px, (DWORD)frames.size(), w);
}

std::vector<BYTE> ArtStrip8GA(const std::vector<CArtImage>& frames)
{
    std::vector<BYTE> grey = SideBySide<BYTE>(frames, [](ArtColor c) { return c.a; });
    DWORD w = frames.empty() ? 0 : (DWORD)frames[0].Width(),
          h = frames.empty() ? 0 : (DWORD)frames[0].Height();
    return EbmWrite8GA(w * (DWORD)frames.size(), h, grey, (DWORD)frames.size(), w);
}

bool ArtRenderFont(const CFontRenderer& font, const std::u32string& chars, ArtColor color, ArtFontStrip* out,
                   std::string* error, const std::u32string& apart)
{
    // Every glyph gets its pen advance as width; row 1 is the top of the tallest ascender.
    int ascent = font.Ascender(), height = 1 + ascent + font.Descender();
    std::vector<RenderedGlyph> glyphs(chars.size());
    int width = 1;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        if (!font.Render(chars[i], false, &glyphs[i]))
        {
            *error = "the font has no glyph for U+" + std::to_string((unsigned)chars[i]);
            return false;
        }
        width += std::max(glyphs[i].advance, 1) + 1;
    }
    std::vector<WORD> px((size_t)width * height, MAGENTA);
    std::vector<BYTE> alpha((size_t)width * height, 0);
    WORD ink = To565(color);
    if (ink == MAGENTA)
        --ink;
    int left = 1;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        const RenderedGlyph& g = glyphs[i];
        int w = std::max(g.advance, 1);
        int clear = apart.find(chars[i]) != std::u32string::npos ? std::max(1, w / 8) : 0;
        int gapStart = 0;
        int drop = MarkDrop(g, ascent, &gapStart);
        for (int x = 0; x < w; ++x)
            px[(size_t)(left + x)] = 0xFFFF;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                int dx = left + g.left + x, dy = 1 + ascent - g.top + y + (y < gapStart ? drop : 0);
                if (dx < left + clear || dx >= left + w - clear || dy < 1 || dy >= height)
                    continue;
                BYTE c = Ink(g, x, y);
                size_t at = (size_t)dy * width + dx;
                alpha[at] = std::max(alpha[at], c);
                if (alpha[at] > 0)
                    px[at] = ink;
            }
        left += w + 1;
    }
    out->width = width;
    out->height = height;
    out->image = EbmWrite565((DWORD)width, (DWORD)height, px, 1, (DWORD)width);
    out->alpha = EbmWrite8GA((DWORD)width, (DWORD)height, alpha, 1, (DWORD)width);
    return true;
}
