// A bitmap font: a surface whose row 0 parts the glyphs by separator pixels, and a glyph table.
#pragma once

#include "platform/kit/CKitSurface.h"

#include <map>

class CKitFont : public CKitSurface
{
public:
    explicit CKitFont(CKitRoot* root = nullptr);
    ~CKitFont() override;

    // Scans row 0: a run of pixels other than the separator, closed by a separator pixel, is the glyph of
    // the next character of the list (a run open at the right edge is none).
    // The separator becomes the colour key. E_INVALIDARG for a null or empty list, ERR_FAILED without
    // pixels.
    HRESULT BuildGlyphs(const WCHAR* list, COLORREF separator, DWORD flags, LONG spacing);

    // The glyph's rectangle: its columns, rows 1 to the bottom. False when the character has none.
    bool GetGlyph(WCHAR ch, RECT* glyph) const;
    LONG GetSpacing() const { return m_nSpacing; }
    void SetSpacing(LONG spacing) { m_nSpacing = spacing; }
    // Every character advances by its glyph's width plus the spacing.
    LONG GetStringWidth(const WCHAR* text) const;

private:
    void ClearGlyphs();

    RECT m_rcLow[256] = {};
    bool m_bLowDefined[256] = {};
    std::map<WCHAR, RECT> m_High;
    LONG m_nSpacing = 0;
};
