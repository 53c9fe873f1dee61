// Bitmap fonts: a kit font with an optional alpha surface and an 8-bit glyph table for soft-edged
// text, the built-in character sets, and the built-in default font.
#pragma once

#include "core/graphics/CGameSurface.h"

#include "platform/kit/CKitFont.h"

class CIniSection;
class CResourceManager;

constexpr DWORD CHARSET_EN = 0x10;   // "@EN": ASCII 32..126
constexpr DWORD CHARSET_RU = 0x20;   // "@RU"
constexpr DWORD CHARSET_ENRU = 0x40; // "@ENRU"

// The character list of a set (checked in the order ENRU, EN, RU; none of them gives EN).
const WCHAR* CharsetList(DWORD flags);

// The characters of the fonts that show players' names: printable ASCII (as CHARSET_EN), then every
// letter of the code page's upper half in code order.
const WCHAR* NameCharsList();

// The 8-bit key of a character shared by the glyph build and the text drawing: its byte in the
// system code page (Windows-1251), 0 when the code page has none.
BYTE GlyphKey(WCHAR ch);

class CBitmapFont : public CKitFont
{
public:
    CGameSurface* m_pAlpha = nullptr; // owned; the same size as the font image
    RECT* m_pGlyphs = nullptr;        // 256 glyph rectangles by key, owned
    int32_t* m_pDefined = nullptr;    // 256 flags by key, owned
    int32_t m_nGlyphCount = 0;

    CBitmapFont();
    ~CBitmapFont() override;

    // BuildGlyphMap with the set's list, the magenta separator, no flags and no spacing.
    HRESULT SetCharset(DWORD flags);
    // The program's glyph table (with an alpha surface), then the kit's. A null list is CHARSET_EN.
    HRESULT BuildGlyphMap(const WCHAR* list, COLORREF separator, DWORD kitFlags, LONG spacing);
};

// Gives a font its image and, with an alpha block, its alpha surface; both blocks are freed before the
// call returns whatever the result. Without an alpha block the font is left without alpha.
HRESULT CreateFontSurfaces(CBitmapFont* font, DWORD flags, void* image, size_t imageSize, void* alpha,
                           size_t alphaSize);
// Image and alpha from resource ids ("@ENRU", "@EN", "@RU" or no list pick a set; any other list is
// the characters themselves). The font, or null on any failure.
CBitmapFont* CreateFontFromIds(CResourceManager* manager, CBitmapFont* font, DWORD imageId, DWORD alphaId,
                               const WCHAR* list);
// The ids and the list from keys of a section.
CBitmapFont* LoadFontFromSection(CResourceManager* manager, CBitmapFont* font, const CIniSection* section,
                                 const char* imageKey, const char* alphaKey, const char* listKey);

// The built-in default font, made once; null when that failed (or after it was released).
CBitmapFont* GetBuiltinFont();
// Deletes the built-in font and clears every pointer to it; 1 when a font was deleted.
int ReleaseBuiltinFont();
// Releases the built-in font and lets the next GetBuiltinFont make it again, as in a new process. The
// programs never call it: tests do, so that each starts as a process of its own would.
void ForgetBuiltinFont();
// The packed image of the built-in font (a zlib stream of an eBM image).
const BYTE* BuiltinFontStream(size_t* size);
constexpr size_t BUILTIN_FONT_BUFFER = 100000;

extern CBitmapFont* g_pBuiltinFont;
// The font of labels and edit boxes without one of their own: the built-in font once the display is open.
extern CBitmapFont* g_pDefaultFont;
