/*
 * Draws text in one of two ways: the surface's own DrawText handles the built-in font and fonts
 * without alpha, while a font with an alpha surface is blitted glyph by glyph. EnsureDefaultFont
 * has to succeed before DrawTextDefault can draw, since both work on the shared g_pBuiltinFont.
 * For alpha fonts, drawing and measuring pick glyphs through DrawnKey, so both see the same
 * widths.
 */
#include "core/graphics/TextDrawing.h"

#include <string>

HRESULT EnsureDefaultFont()
{
    if (!g_pBuiltinFont)
        g_pBuiltinFont = GetBuiltinFont();
    return g_pBuiltinFont ? S_OK : E_OUTOFMEMORY;
}

HRESULT DrawTextDefault(CKitSurface* dest, LONG x, LONG y, const WCHAR* text, COLORREF color, DWORD align,
                        const void* reserved, DWORD flags, KitEffect* effect)
{
    if (!g_pBuiltinFont)
        return ERR_FAILED;
    KitEffect local{0, 255, 0, {0, 0}};
    KitEffect* fx = effect ? effect : &local;
    // The colour is stored before the surface is checked, so the caller's record changes even when
    // a null surface fails the call.
    fx->crColor = color;
    if (!dest)
        return E_INVALIDARG;
    return dest->DrawText(x, y, text, g_pBuiltinFont, align, reserved, flags | KIT_BLT_COLORFILL, fx);
}

namespace
{
// The glyph a character of a text in an alpha font is drawn with: its byte in the system code page, '?'
// where the code page has none.
BYTE DrawnKey(WCHAR ch)
{
    BYTE key = GlyphKey(ch);
    return key ? key : (BYTE)'?';
}
} // namespace

HRESULT DrawTextWithFont(CKitSurface* dest, LONG x, LONG y, const WCHAR* text, const CBitmapFont* font,
                         DWORD align, const void* reserved, DWORD flags, const KitEffect* effect)
{
    if (!font)
        return E_INVALIDARG;
    if (!font->m_pAlpha)
        return dest ? dest->DrawText(x, y, text, font, align, reserved, flags, effect) : E_INVALIDARG;
    if (font->m_nGlyphCount == 0 || !font->m_pGlyphs)
        return E_INVALIDARG;
    // Tested before the surface, so an empty text succeeds even with a null surface.
    if (!text || !*text)
        return S_OK;
    if (!dest)
        return E_INVALIDARG;

    std::string keys;
    for (const WCHAR* p = text; *p; ++p)
        keys += (char)DrawnKey(*p);
    auto width = [&](BYTE key) { return font->m_pGlyphs[key].right - font->m_pGlyphs[key].left; };
    if (align & (KIT_TEXT_CENTER | KIT_TEXT_RIGHT))
    {
        LONG total = 0;
        for (char k : keys)
            total += width((BYTE)k);
        // Centring wins when both bits are set. Glyph widths 10 and 6 give a total of 16, which
        // moves x left by 8 when centred and by 16 when right-aligned.
        x -= (align & KIT_TEXT_CENTER) ? total / 2 : total;
    }
    DWORD alphaFlags = 0;
    KitEffect opacity{0, 0, 0, {0, 0}};
    if ((flags & KIT_BLT_OPACITY) && effect)
    {
        alphaFlags = KIT_ALPHA_OPACITY;
        opacity.nOpacity = effect->nOpacity;
    }
    for (char k : keys)
    {
        // The cast matters: char may be signed, and a key above 127 would then give a negative
        // index.
        const RECT& glyph = font->m_pGlyphs[(BYTE)k];
        // One rectangle selects the glyph in both the font and its alpha surface, so the two must
        // share a layout.
        dest->AlphaBlt(x, y, font, &glyph, font->m_pAlpha, &glyph, alphaFlags,
                       alphaFlags ? &opacity : nullptr);
        x += font->GetSpacing() + width((BYTE)k);
    }
    return S_OK;
}

LONG TextAdvanceWithFont(const WCHAR* text, const CBitmapFont* font)
{
    if (!font || !text)
        return 0;
    if (!font->m_pAlpha)
        return font->GetStringWidth(text);
    if (font->m_nGlyphCount == 0 || !font->m_pGlyphs)
        return 0;
    LONG advance = 0;
    for (const WCHAR* p = text; *p; ++p)
    {
        const RECT& glyph = font->m_pGlyphs[DrawnKey(*p)];
        // Spacing follows the last glyph too: widths 10 and 6 with spacing 2 give 20.
        advance += glyph.right - glyph.left + font->GetSpacing();
    }
    return advance;
}
