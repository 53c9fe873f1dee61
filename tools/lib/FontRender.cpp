#include "tools/lib/FontRender.h"

#include "platform/system/SysText.h"

#include <filesystem>
#include <ft2build.h>
#include FT_FREETYPE_H

struct CFontRenderer::SFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~SFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

CFontRenderer::CFontRenderer() = default;
CFontRenderer::~CFontRenderer() = default;

bool CFontRenderer::Open(const std::string& path, int pixelSize, std::string* error)
{
    auto face = std::make_unique<SFace>();
    if (FT_Init_FreeType(&face->library) != 0)
    {
        *error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0)
    {
        *error = "cannot read the font " + path;
        return false;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, (FT_UInt)pixelSize) != 0)
    {
        *error = "the font has no size " + std::to_string(pixelSize);
        return false;
    }
    m_pFace = std::move(face);
    return true;
}

bool CFontRenderer::Render(char32_t ch, bool mono, RenderedGlyph* out) const
{
    FT_Face face = m_pFace->face;
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (index == 0 && ch != 0)
        return false;
    FT_Int32 load = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, load) != 0)
        return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out->width = (int)bm.width;
    out->height = (int)bm.rows;
    out->left = face->glyph->bitmap_left;
    out->top = face->glyph->bitmap_top;
    out->advance = (int)(face->glyph->advance.x >> 6);
    out->coverage.assign((size_t)out->width * out->height, 0);
    for (int y = 0; y < out->height; ++y)
    {
        const unsigned char* row = bm.buffer + (ptrdiff_t)y * bm.pitch;
        for (int x = 0; x < out->width; ++x)
        {
            BYTE v =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
            out->coverage[(size_t)y * out->width + x] = v;
        }
    }
    return true;
}

int CFontRenderer::Ascender() const
{
    return (int)(m_pFace->face->size->metrics.ascender >> 6);
}

int CFontRenderer::Descender() const
{
    return (int)(-m_pFace->face->size->metrics.descender >> 6);
}

int CFontRenderer::TextWidth(const std::u32string& text) const
{
    int width = 0;
    RenderedGlyph g;
    for (char32_t ch : text)
    {
        if (Render(ch, false, &g))
            width += g.advance;
    }
    return width;
}

int CFontRenderer::CapHeight() const
{
    RenderedGlyph g;
    return Render(U'H', false, &g) ? g.top : Ascender();
}

std::u32string FontChars(const std::string& utf8)
{
    std::u16string wide = SysUtf8ToUtf16(utf8.c_str());
    return std::u32string(wide.begin(), wide.end());
}

std::string FindDejaVuFont(const std::string& fileName)
{
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"})
    {
        std::filesystem::path p = std::filesystem::path(dir) / fileName;
        if (std::filesystem::exists(p))
            return p.string();
    }
    return "";
}
