/*
 * Keeps a text as split lines and draws them either straight onto the target or once into a
 * surface that Draw then blits. A change of text goes through Layout, which splits, fits the
 * height if asked and renders, in that order, as each step uses the result of the one before.
 * SetFont picks between the two ways of drawing. m_Lines outlives the surface, which lets OnMove
 * and OnMessage make a new one and render again without splitting.
 */
#include "controls/CLabel.h"

#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <new>

CLabel::CLabel()
    : m_nAlign(LBL_ALIGN_LEFT), m_crText(0), m_pFont(nullptr), m_bOwnFont(FALSE), m_bUseSurface(TRUE)
{
}

CLabel::~CLabel()
{
    if (m_bOwnFont)
        delete m_pFont;
}

// ---- Creation

void CLabel::Open(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD align, COLORREF color)
{
    CWindow::Create(id, prc, pParent, style | WND_NOPEN);
    m_nAlign = align & LBL_ALIGN_MASK;
    m_crText = color;
}

// A failure leaves pFont null and its status in hr. The label then goes on with the default font,
// so the text can still be shown.
HRESULT CLabel::CreateWithFontId(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD fontId,
                                 const WCHAR* text, DWORD align, COLORREF color)
{
    Open(id, prc, pParent, style, align, color);
    HRESULT hr = S_OK;
    CBitmapFont* pFont = nullptr;
    if (fontId != 0)
    {
        void* pData = nullptr;
        DWORD size = 0;
        if (g_pResourceManager == nullptr || !g_pResourceManager->GetResource(fontId, &pData, &size) ||
            pData == nullptr)
            hr = E_OUTOFMEMORY;
        else if ((pFont = new (std::nothrow) CBitmapFont()) == nullptr)
        {
            // Without a font object the data does not reach CreateFontSurfaces, so it is freed
            // here.
            std::free(pData);
            hr = E_OUTOFMEMORY;
        }
        else
        {
            hr = CreateFontSurfaces(pFont, 0, pData, size, nullptr, 0);
            if (SUCCEEDED(hr))
                hr = pFont->BuildGlyphMap(CharsetList(CHARSET_ENRU), COLOR_KEY, 0, 0);
            if (FAILED(hr))
            {
                delete pFont;
                pFont = nullptr;
            }
        }
    }
    SetFont(pFont, FALSE);
    // Set after SetFont, which deletes a different font owned until then and clears the flag.
    m_bOwnFont = pFont != nullptr;
    SetText(text);
    return hr;
}

HRESULT CLabel::CreateWithFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, CBitmapFont* pFont,
                               const WCHAR* text, DWORD align, COLORREF color)
{
    Open(id, prc, pParent, style, align, color);
    SetFont(pFont, FALSE);
    SetText(text);
    return S_OK;
}

HRESULT CLabel::CreateDefaultFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, const WCHAR* text,
                                  DWORD align, COLORREF color)
{
    return CreateWithFont(id, prc, pParent, style, nullptr, text, align, color);
}

// ---- Text and font

void CLabel::SetText(const CWString& text)
{
    m_strText = text;
    Layout();
}

void CLabel::SetText(const WCHAR* text)
{
    if (text == nullptr)
        return;
    m_strText = text;
    Layout();
}

void CLabel::SetFont(CBitmapFont* pFont, BOOL redraw)
{
    // Passing the label's own font again keeps its ownership; a different font, or null, frees the
    // old one.
    if (m_bOwnFont && m_pFont != pFont)
    {
        delete m_pFont;
        m_bOwnFont = FALSE;
    }
    m_pFont = pFont;
    if (pFont != nullptr && pFont->m_pAlpha != nullptr)
    {
        m_bUseSurface = FALSE;
        m_TextSurface.ReleaseSurface();
    }
    else
    {
        m_bUseSurface = TRUE;
        // The new surface holds no text until the redraw below or the next Layout.
        MakeTextSurface();
    }
    if (redraw)
        Render(nullptr, 0, 0);
}

const CBitmapFont* CLabel::Font() const
{
    return m_pFont != nullptr ? m_pFont : g_pDefaultFont;
}

int32_t CLabel::GetTextWidth(const CWString& text) const
{
    const CBitmapFont* pFont = Font();
    return pFont != nullptr ? pFont->GetStringWidth(text.GetString()) : 0;
}

int32_t CLabel::GetTextHeight() const
{
    const CBitmapFont* pFont = Font();
    // The 2 matches the line step in Render: 3 lines in a font 14 high give 3 * 12 = 36.
    return pFont != nullptr ? m_Lines.GetSize() * (pFont->GetHeight() - 2) : 0;
}

void CLabel::MakeTextSurface()
{
    if (Width() > 0 && Height() > 0)
        m_TextSurface.CreateSurface(0, Width(), Height());
    else
        m_TextSurface.ReleaseSurface();
}

// ---- Layout

void CLabel::Layout()
{
    SplitLines();
    if ((m_nStyle & LBL_AUTO_HEIGHT) && Height() != GetTextHeight())
    {
        // The bottom edge is written directly, without a move, so the surface has to be remade
        // here before Render draws into it.
        m_rcWindow.bottom = m_rcWindow.top + GetTextHeight();
        if (m_bUseSurface)
            MakeTextSurface();
    }
    Render(nullptr, 0, 0);
}

void CLabel::SplitLines()
{
    m_Lines.SetSize(0);
    const CWString& text = m_strText;
    int32_t length = text.GetLength();
    // Empty text leaves no lines at all, while a pair at the very end of a text still adds an
    // empty last line.
    if (length == 0)
        return;
    // The character right after a pair is never the backslash of a new pair, nor a break point.
    int32_t start = 0;
    bool afterPair = false;
    for (int32_t i = 0; i < length;)
    {
        if (text.GetAt(i) == u'\\' && text.GetAt(i + 1) == u'n')
        {
            WrapLine(text.Mid(start, i - start), afterPair ? 0 : -1);
            start = i + 2;
            afterPair = true;
            // With a pair at positions 2 and 3, the next line starts at 4 and the scan goes on at
            // 5.
            i = start + 1;
            continue;
        }
        ++i;
    }
    WrapLine(text.Mid(start), afterPair ? 0 : -1);
}

void CLabel::WrapLine(const CWString& line, int32_t keep)
{
    if (!(m_nStyle & LBL_WORD_WRAP))
    {
        m_Lines.Add(line);
        return;
    }
    // Greedy: each line takes as many words as fit; a word wider than the label stands alone.
    int32_t width = Width();
    int32_t length = line.GetLength();
    auto fits = [&](int32_t from, int32_t to) { return GetTextWidth(line.Mid(from, to - from)) <= width; };
    int32_t start = 0;
    int32_t lastBreak = -1;
    for (int32_t i = 0; i <= length; ++i)
    {
        if (i < length && (line.GetAt(i) != u' ' || i == keep))
            continue;
        // Take "ab cd ef" with room for five characters: the ends at 2 and 5 fit, the one at 8
        // does not. So "ab cd" is added, start becomes 6, and "ef" is left for the line added
        // after the loop.
        if (fits(start, i))
        {
            lastBreak = i;
            continue;
        }
        if (lastBreak >= 0)
        {
            m_Lines.Add(line.Mid(start, lastBreak - start));
            start = lastBreak + 1;
            lastBreak = -1;
            if (fits(start, i))
            {
                lastBreak = i;
                continue;
            }
        }
        // Reached when a single word is too wide. If it was the last word, start passes length and
        // nothing more is added after the loop.
        m_Lines.Add(line.Mid(start, i - start));
        start = i + 1;
    }
    if (start <= length)
        m_Lines.Add(line.Mid(start));
}

// ---- Drawing

void CLabel::Render(CGameSurface* pSurface, int x, int y)
{
    CGameSurface* pTarget = pSurface;
    RECT clip = {x, y, x + Width(), y + Height()};
    if (m_bUseSurface)
    {
        pTarget = &m_TextSurface;
        if (!pTarget->HasPixels())
            return;
        pTarget->SetClipper(nullptr);
        // The key colour becomes the background, which the blit in Draw leaves out when
        // m_bColorKeyed is set.
        pTarget->FillRect(nullptr, COLOR_KEY, 0, nullptr);
        x = y = 0;
        clip = RECT{0, 0, pTarget->GetWidth(), pTarget->GetHeight()};
    }
    const CBitmapFont* pFont = Font();
    // Layout renders with a null surface whichever way the label draws. For direct drawing that
    // call ends here, and Draw later brings the real target.
    if (pTarget == nullptr || pFont == nullptr)
        return;

    // With x = 10 and a width of 100, the anchor is 10 for left, 110 for right and 60 for centred
    // text.
    LONG lineX;
    DWORD align;
    switch (m_nAlign)
    {
    case LBL_ALIGN_LEFT:
        lineX = x;
        align = 1;
        break;
    case LBL_ALIGN_RIGHT:
        lineX = x + Width();
        align = KIT_TEXT_RIGHT;
        break;
    case LBL_ALIGN_CENTER:
        lineX = x + Width() / 2;
        align = KIT_TEXT_CENTER;
        break;
    default:
        return;
    }

    // The target may be the caller's surface, so its own clip rectangle is saved here and put back
    // after the lines.
    RECT oldClip;
    bool hadClip = pTarget->GetClipper(&oldClip);
    pTarget->SetClipper(&clip);
    // The default font keeps its own colours even when m_crText is set.
    bool colored = m_pFont != nullptr && m_crText != 0;
    KitEffect effect = {m_crText, 255, 0, {0, 0}};
    LONG step = pFont->GetHeight() - 2;
    for (int32_t i = 0; i < m_Lines.GetSize(); ++i)
        DrawTextWithFont(pTarget, lineX, y + i * step, m_Lines[i].GetString(), pFont, align, nullptr,
                         colored ? KIT_BLT_COLORFILL : 0, colored ? &effect : nullptr);
    pTarget->SetClipper(hadClip ? &oldClip : nullptr);
}

void CLabel::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible)
        return;
    int dx = x + std::max<LONG>(m_rcWindow.left, 0);
    int dy = y + std::max<LONG>(m_rcWindow.top, 0);
    if (!m_bUseSurface)
    {
        Render(pSurface, dx, dy);
        return;
    }
    if (!m_TextSurface.HasPixels())
        return;
    KitEffect effect = {0, (LONG)m_nOpacity, 0, {0, 0}};
    DWORD flags = (m_bColorKeyed ? KIT_BLT_KEYSRC : 0) | (m_nOpacity != 0 ? KIT_BLT_OPACITY : 0);
    pSurface->Blt(dx, dy, &m_TextSurface, &m_rcClip, flags, m_nOpacity != 0 ? &effect : nullptr);
}

// The surface's content does not depend on where the label stands, so a plain move keeps it.
void CLabel::OnMove(const RECT& rcOld)
{
    bool resized = rcOld.right - rcOld.left != Width() || rcOld.bottom - rcOld.top != Height();
    if (m_bUseSurface && resized)
    {
        MakeTextSurface();
        Render(nullptr, 0, 0);
    }
}

DWORD CLabel::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    // The text itself stays in m_strText and m_Lines, so a released surface can be filled again on
    // restore.
    if (msg == MSG_RELEASE_SURFACES && m_TextSurface.HasPixels())
        m_TextSurface.ReleaseSurface();
    else if (msg == MSG_RESTORE_SURFACES && m_bUseSurface && !m_TextSurface.HasPixels())
    {
        MakeTextSurface();
        Render(nullptr, 0, 0);
    }
    return MR_UNHANDLED;
}
