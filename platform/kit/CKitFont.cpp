/*
 * Cuts a font picture into glyph rectangles and looks them up by character. BuildGlyphs must run
 * after the surface has its pixels; GetGlyph and GetStringWidth then read the tables it filled, an
 * array for codes below 256 and a map for the rest.
 */
#include "platform/kit/CKitFont.h"

CKitFont::CKitFont(CKitRoot* root) : CKitSurface(root) {}

CKitFont::~CKitFont() = default;

void CKitFont::ClearGlyphs()
{
    for (int i = 0; i < 256; ++i)
    {
        m_rcLow[i] = RECT{};
        m_bLowDefined[i] = false;
    }
    m_High.clear();
}

HRESULT CKitFont::BuildGlyphs(const WCHAR* list, COLORREF separator, DWORD /*flags*/, LONG spacing)
{
    if (!list || !*list)
        return E_INVALIDARG;
    if (!HasPixels())
        return ERR_FAILED;
    ClearGlyphs();
    SetColorKey(separator);
    m_nSpacing = spacing;
    WORD sep = KitColorTo565(separator);
    const WORD* row = Pixels();
    const WCHAR* next = list;
    LONG runStart = -1;
    // With S for a separator, the row S a a S b S gives the first character columns 1 to 3 and the
    // second 4 to 5, right edge excluded.
    for (LONG x = 0; x < GetWidth(); ++x)
    {
        if (row[x] != sep)
        {
            if (runStart < 0)
                runStart = x;
            continue;
        }
        // Separators side by side close no run, so they use up no character.
        if (runStart < 0)
            continue;
        if (*next)
        {
            WCHAR ch = *next++;
            RECT glyph{runStart, 1, x, GetHeight()};
            if (ch < 256)
            {
                m_rcLow[ch] = glyph;
                m_bLowDefined[ch] = true;
            }
            else
                m_High[ch] = glyph;
        }
        runStart = -1;
    }
    return S_OK;
}

bool CKitFont::GetGlyph(WCHAR ch, RECT* glyph) const
{
    if (ch < 256)
    {
        if (!m_bLowDefined[ch])
            return false;
        *glyph = m_rcLow[ch];
        return true;
    }
    auto it = m_High.find(ch);
    if (it == m_High.end())
        return false;
    *glyph = it->second;
    return true;
}

LONG CKitFont::GetStringWidth(const WCHAR* text) const
{
    LONG width = 0;
    for (const WCHAR* p = text; p && *p; ++p)
    {
        RECT glyph;
        if (GetGlyph(*p, &glyph))
            width += glyph.right - glyph.left;
        // A character without a glyph still advances by the spacing.
        width += m_nSpacing;
    }
    return width;
}
