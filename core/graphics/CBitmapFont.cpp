/*
 * Builds fonts whose glyphs lie side by side in one image, divided by columns that carry a
 * separator colour in the top row. An image, from resources or from the packed built-in data, is
 * first copied into the font; then SetCharset or BuildGlyphMap matches the runs between separators
 * to a character list, in order. The image must be in place before the map is built, since the map
 * is read from its pixels. The built-in font is shared through a global pointer and its making is
 * tried once, until ForgetBuiltinFont allows another try.
 */
#include "core/graphics/CBitmapFont.h"

#include "core/base/CodePage.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/CIniSection.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <zlib.h>

#include "core/graphics/BuiltinFontData.inc"

CBitmapFont* g_pBuiltinFont = nullptr;
CBitmapFont* g_pDefaultFont = nullptr;

namespace
{
struct FreeBlock
{
    void operator()(void* p) const { std::free(p); }
};

// With grave set, the apostrophe's place in the list holds a grave accent, so that character
// occurs twice and the apostrophe not at all.
std::u16string MakeEn(bool grave)
{
    std::u16string s;
    for (char16_t c = 32; c <= 126; ++c)
        s += (grave && c == u'\'') ? u'`' : c;
    return s;
}

// А..Я with Ё after Е (or the small letters).
std::u16string Cyrillic(bool small)
{
    char16_t first = small ? 0x0430 : 0x0410, yo = small ? 0x0451 : 0x0401;
    std::u16string s;
    for (char16_t c = first; c < first + 32; ++c)
    {
        s += c;
        // Ё lies outside the run of 32 letters in Unicode, so it is put in after the sixth: 0x0410
        // + 5 is 0x0415, Е. Each call gives 33 letters.
        if (c == first + 5)
            s += yo;
    }
    return s;
}

// Follows ASCII order with the Russian letters standing where the Latin ones would, so the list
// has no Latin letters: 33 + 33 + 6 + 33 + 4 characters.
std::u16string MakeRu()
{
    std::u16string s;
    for (char16_t c = 32; c <= 64; ++c)
        s += c == u'\'' ? u'`' : c;
    s += Cyrillic(false);
    for (char16_t c = 91; c <= 96; ++c)
        s += c;
    s += Cyrillic(true);
    for (char16_t c = 123; c <= 126; ++c)
        s += c;
    return s;
}

bool WideEquals(const WCHAR* a, const WCHAR* b)
{
    return WideCompare(a, b) == 0;
}
} // namespace

const WCHAR* CharsetList(DWORD flags)
{
    // The strings are static because callers get bare pointers into them, which must stay valid
    // after the return.
    static const std::u16string en = MakeEn(false);
    static const std::u16string ru = MakeRu();
    static const std::u16string enru = MakeEn(true) + Cyrillic(false) + Cyrillic(true);
    if (flags & CHARSET_ENRU)
        return enru.c_str();
    if (flags & CHARSET_EN)
        return en.c_str();
    if (flags & CHARSET_RU)
        return ru.c_str();
    return en.c_str();
}

const WCHAR* NameCharsList()
{
    static const std::u16string names = [] {
        std::u16string s = CharsetList(CHARSET_EN);
        for (int code = 0x80; code <= 0xFF; ++code)
            if (IsLetterChar(AnsiToWideChar((unsigned char)code)))
                s += AnsiToWideChar((unsigned char)code);
        return s;
    }();
    return names.c_str();
}

BYTE GlyphKey(WCHAR ch)
{
    return CodePageHas(ch) ? (BYTE)WideToAnsiChar(ch) : 0;
}

CBitmapFont::CBitmapFont() : CKitFont(g_pGraphicsRoot) {}

CBitmapFont::~CBitmapFont()
{
    delete m_pAlpha;
    delete[] m_pGlyphs;
    delete[] m_pDefined;
}

HRESULT CBitmapFont::SetCharset(DWORD flags)
{
    return BuildGlyphMap(CharsetList(flags), COLOR_KEY, 0, 0);
}

HRESULT CBitmapFont::BuildGlyphMap(const WCHAR* list, COLORREF separator, DWORD kitFlags, LONG spacing)
{
    if (!list)
        list = CharsetList(CHARSET_EN);
    if (m_pAlpha)
    {
        // The tables are made on the first build with an alpha surface and reused later, so they
        // are cleared below to drop the glyphs of an earlier list.
        if (!m_pGlyphs)
            m_pGlyphs = new (std::nothrow) RECT[256];
        if (!m_pDefined)
            m_pDefined = new (std::nothrow) int32_t[256];
        if (!m_pGlyphs || !m_pDefined)
            return E_OUTOFMEMORY;
        std::memset(m_pGlyphs, 0, 256 * sizeof(RECT));
        std::memset(m_pDefined, 0, 256 * sizeof(int32_t));
        size_t length = WideLength(list);
        if (length == 0)
            return E_INVALIDARG;
        KitLockInfo lock;
        if (SUCCEEDED(Lock(&lock)))
        {
            if (!lock.pPixels)
            {
                Unlock();
                return ERR_BAD_DATA;
            }
            WORD sep = KitColorTo565(separator);
            m_nGlyphCount = 0;
            LONG runStart = -1;
            // Only the top row is scanned. With plain pixels in columns 0 to 4 and a separator in
            // column 5, the first glyph gets left 0 and right 5; its top is 1, which keeps the
            // marker row out of the glyph.
            for (LONG x = 0; x < lock.nWidth; ++x)
            {
                if (lock.pPixels[x] != sep)
                {
                    if (runStart < 0)
                        runStart = x;
                    continue;
                }
                // Neighbouring separators close no run, so a gap of several columns uses up no
                // character.
                if (runStart < 0)
                    continue;
                if ((size_t)m_nGlyphCount < length)
                {
                    BYTE key = GlyphKey(list[m_nGlyphCount]);
                    if (key != 0)
                    {
                        m_pGlyphs[key] = RECT{runStart, 1, x, lock.nHeight};
                        m_pDefined[key] = 1;
                        ++m_nGlyphCount;
                    }
                }
                runStart = -1;
            }
            Unlock();
        }
    }
    return BuildGlyphs(list, separator, kitFlags, spacing);
}

HRESULT CreateFontSurfaces(CBitmapFont* font, DWORD flags, void* image, size_t imageSize, void* alpha,
                           size_t alphaSize)
{
    // Takes the alpha block at once, so that the early returns below free it.
    std::unique_ptr<void, FreeBlock> alphaBlock(alpha);
    if (!font)
    {
        std::free(image);
        return E_INVALIDARG;
    }
    CGameSurface loaded;
    HRESULT hr = loaded.CreateFromMemory(flags, image, imageSize);
    if (FAILED(hr))
        return hr;
    hr = font->CopySurface(&loaded);
    if (FAILED(hr))
        return hr;
    if (!alpha || alphaSize == 0)
    {
        // An alpha surface of an earlier image would no longer fit this one.
        delete font->m_pAlpha;
        font->m_pAlpha = nullptr;
        return S_OK;
    }
    if (!font->m_pAlpha)
    {
        font->m_pAlpha = new (std::nothrow) CGameSurface();
        if (!font->m_pAlpha)
            return S_OK;
    }
    // release hands the block to CreateFromMemory, which frees it itself; keeping it here as well
    // would free it twice.
    hr = font->m_pAlpha->CreateFromMemory(flags, alphaBlock.release(), alphaSize);
    if (FAILED(hr))
    {
        delete font->m_pAlpha;
        font->m_pAlpha = nullptr;
    }
    return hr;
}

CBitmapFont* CreateFontFromIds(CResourceManager* manager, CBitmapFont* font, DWORD imageId, DWORD alphaId,
                               const WCHAR* list)
{
    void* image = nullptr;
    void* alpha = nullptr;
    DWORD imageSize = 0, alphaSize = 0;
    // A resource that can't be read counts as absent: without the image the call fails, without
    // the alpha the font goes on with no alpha surface.
    if (manager && imageId && !manager->GetResource(imageId, &image, &imageSize))
        image = nullptr, imageSize = 0;
    if (manager && alphaId && !manager->GetResource(alphaId, &alpha, &alphaSize))
        alpha = nullptr, alphaSize = 0;
    if (FAILED(CreateFontSurfaces(font, 0, image, imageSize, alpha, alphaSize)))
        return nullptr;
    HRESULT hr;
    if (!list)
        hr = font->SetCharset(CHARSET_EN);
    else if (WideEquals(list, u"@ENRU"))
        hr = font->SetCharset(CHARSET_ENRU);
    else if (WideEquals(list, u"@EN"))
        hr = font->SetCharset(CHARSET_EN);
    else if (WideEquals(list, u"@RU"))
        hr = font->SetCharset(CHARSET_RU);
    else
        hr = font->BuildGlyphMap(list, COLOR_KEY, 0, 0);
    return FAILED(hr) ? nullptr : font;
}

CBitmapFont* LoadFontFromSection(CResourceManager* manager, CBitmapFont* font, const CIniSection* section,
                                 const char* imageKey, const char* alphaKey, const char* listKey)
{
    if (!section || !imageKey)
        return nullptr;
    CWString list;
    bool hasList = listKey && section->GetString(listKey, &list);
    DWORD alphaId = alphaKey ? section->GetDword(alphaKey, 0) : 0;
    DWORD imageId = section->GetDword(imageKey, 0);
    return CreateFontFromIds(manager, font, imageId, alphaId, hasList ? list.GetString() : nullptr);
}

const BYTE* BuiltinFontStream(size_t* size)
{
    if (size)
        *size = sizeof kBuiltinFontStream;
    return kBuiltinFontStream;
}

namespace
{
bool g_bBuiltinTried = false;

CBitmapFont* MakeBuiltinFont()
{
    std::unique_ptr<BYTE, FreeBlock> buffer((BYTE*)std::malloc(BUILTIN_FONT_BUFFER));
    if (!buffer)
        return nullptr;
    // Goes in as the buffer's capacity and comes back as the real size of the unpacked image.
    uLongf unpacked = BUILTIN_FONT_BUFFER;
    if (uncompress(buffer.get(), &unpacked, kBuiltinFontStream, sizeof kBuiltinFontStream) != Z_OK)
        return nullptr;
    std::unique_ptr<CBitmapFont> font(new (std::nothrow) CBitmapFont());
    if (!font)
        return nullptr;
    CGameSurface image;
    // CreateFromMemory takes over the buffer. The chain stops at the first failure, and the
    // unfinished font is then freed by its unique_ptr.
    if (FAILED(image.CreateFromMemory(0, buffer.release(), unpacked)) || FAILED(font->CopySurface(&image)) ||
        FAILED(font->SetCharset(CHARSET_EN)))
        return nullptr;
    return font.release();
}
} // namespace

CBitmapFont* GetBuiltinFont()
{
    // Only the first call builds; the font lives in g_pBuiltinFont alone, so a release leaves nothing
    // behind that could point to it.
    if (!g_bBuiltinTried)
    {
        g_bBuiltinTried = true;
        g_pBuiltinFont = MakeBuiltinFont();
    }
    return g_pBuiltinFont;
}

int ReleaseBuiltinFont()
{
    CBitmapFont* font = g_pBuiltinFont;
    if (!font)
        return 0;
    // The default pointer may name the same font and must not outlive it. g_bBuiltinTried stays
    // set, so GetBuiltinFont gives null from here on.
    if (g_pDefaultFont == font)
        g_pDefaultFont = nullptr;
    g_pBuiltinFont = nullptr;
    delete font;
    return 1;
}

void ForgetBuiltinFont()
{
    ReleaseBuiltinFont();
    g_bBuiltinTried = false;
}
