// Text in the built-in font and in bitmap fonts with soft edges.
#pragma once

#include "core/graphics/CBitmapFont.h"

// Align: KIT_TEXT_CENTER (2) centres on x, KIT_TEXT_RIGHT (4) ends at x, anything else starts at x.

// Makes the built-in font when there is none: E_OUTOFMEMORY when that fails, else 0.
HRESULT EnsureDefaultFont();
// The built-in font in a colour, which is stored into the caller's effect record when one is given.
// ERR_FAILED without the built-in font.
HRESULT DrawTextDefault(CKitSurface* dest, LONG x, LONG y, const WCHAR* text, COLORREF color, DWORD align,
                        const void* reserved, DWORD flags, KitEffect* effect);
// A font without alpha is drawn by the kit; with alpha each glyph goes through its alpha, and only the
// opacity of the flags (KIT_BLT_OPACITY) is passed on. Characters the code page lacks draw as '?'.
HRESULT DrawTextWithFont(CKitSurface* dest, LONG x, LONG y, const WCHAR* text, const CBitmapFont* font,
                         DWORD align, const void* reserved, DWORD flags, const KitEffect* effect);
// How far DrawTextWithFont moves along the text (where a caret after it stands); 0 without a font or a
// text, or for an alpha font without glyphs.
LONG TextAdvanceWithFont(const WCHAR* text, const CBitmapFont* font);
