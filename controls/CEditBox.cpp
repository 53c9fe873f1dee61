/*
 * Edits and draws one line of text with a cursor. Keys and characters change the text at
 * m_nCursor, which is clamped to the text before each use as an index, and the changes are then
 * reported through Send. Its receiver may delete the box, so Send comes last or its result is
 * checked first. Tick advances the caret and Draw shows it, both while the box holds the focus.
 */
#include "controls/CEditBox.h"

#include "controls/ResourceSprite.h"
#include "core/base/CodePage.h"
#include "core/graphics/TextDrawing.h"
#include "core/resources/CResourceManager.h"
#include "platform/system/SysKeys.h"

#include <algorithm>

namespace
{
constexpr int32_t BACKGROUND_SPEED = 10;
constexpr LONG TEXT_INDENT = 2;
constexpr LONG CARET_INSET = 2;
constexpr COLORREF CARET_COLOR = 0;

// A picture of the box, playing and looping at the speed; whether it loaded.
BOOL LoadPicture(CSprite& sprite, DWORD id, int32_t speed)
{
    if (id == 0 || FAILED(LoadSpriteFromResource(sprite, id)))
        return FALSE;
    sprite.SetAnimation(1, speed, 1, 0, 0);
    return TRUE;
}
} // namespace

CEditBox::CEditBox()
    : m_pFont(nullptr), m_bBackgroundLoaded(FALSE), m_nBackgroundId(0), m_bCaretLoaded(FALSE), m_nCaretId(0),
      m_nCursor(0), m_nBlinkHalf(15), m_nBlinkCounter(15), m_bOverwrite(FALSE), m_nFilter(EDIT_FILTER_ALL),
      m_nMaxLength(1000), m_nCaretTop(0), m_nCaretBottom(0), m_bPad(FALSE), m_chPad(u'_')
{
}

CEditBox::~CEditBox()
{
    CDeletionWatch::MarkDeleted(m_pWatch);
}

bool CEditBox::Send(DWORD msg, MSGPARAM value)
{
    return NotifyWatched(*this, m_pWatch, msg, value);
}

// ---- Creation and text

HRESULT CEditBox::CreateWithFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, CBitmapFont* pFont,
                                 int32_t filter, DWORD backgroundId, DWORD caretId, int32_t blinkHalf)
{
    CWindow::Create(id, prc, pParent, style);
    m_pFont = pFont;
    m_nFilter = filter;
    m_nCursor = 0;
    // One number sets both kinds of blinking: the counter of the drawn caret line and the
    // animation speed of the caret picture.
    m_nBlinkHalf = m_nBlinkCounter = blinkHalf;
    m_bOverwrite = FALSE;
    if (g_pResourceManager != nullptr)
    {
        // The id is stored only after a successful load, so a picture that fails to load leaves
        // the stored id unchanged.
        if ((m_bBackgroundLoaded = LoadPicture(m_Background, backgroundId, BACKGROUND_SPEED)))
            m_nBackgroundId = backgroundId;
        if ((m_bCaretLoaded = LoadPicture(m_Caret, caretId, blinkHalf)))
            m_nCaretId = caretId;
    }
    return S_OK;
}

HRESULT CEditBox::CreateDefaultFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, int32_t filter,
                                    DWORD backgroundId, DWORD caretId, int32_t blinkHalf)
{
    return CreateWithFont(id, prc, pParent, style, nullptr, filter, backgroundId, caretId, blinkHalf);
}

void CEditBox::SetMaxLength(int32_t n)
{
    m_nMaxLength = n;
    // The text is cut first, then the cursor is fitted to what remains: "HELLO" with the cursor at
    // 5 and n of 3 becomes "HEL" with the cursor at 3.
    if (m_strText.GetLength() > n)
        m_strText = m_strText.Left(n);
    ClampCursor();
}

void CEditBox::SetText(const WCHAR* text)
{
    if (text == nullptr)
        return;
    m_strText = text;
    // Reuses the cut and the clamping. The cursor otherwise stays where it was, and no
    // MSG_EDIT_CHANGED is sent.
    SetMaxLength(m_nMaxLength);
}

void CEditBox::ClampCursor()
{
    m_nCursor = std::clamp(m_nCursor, 0, m_strText.GetLength());
}

// ---- Character classes

bool CEditBox::Accepts(int32_t filter, WCHAR ch)
{
    bool digit = ch >= u'0' && ch <= u'9';
    bool letter = IsLetterChar(ch);
    // One matching bit is enough. A filter of 9, digits and space, takes "7" and the space but
    // refuses "-".
    return ((filter & EDIT_FILTER_DIGITS) && digit) || ((filter & EDIT_FILTER_LETTERS) && letter) ||
           ((filter & EDIT_FILTER_OTHER) && !digit && !letter) ||
           ((filter & EDIT_FILTER_SPACE) && ch == u' ');
}

WCHAR CEditBox::Filtered(int32_t filter, WCHAR ch)
{
    // Converted before the class test, so the filter judges the character that would actually be
    // stored.
    if (filter & EDIT_FILTER_CODE_PAGE)
        ch = CodePageChar(ch);
    return ch != 0 && Accepts(filter, ch) ? ch : 0;
}

// ---- Keys and characters

void CEditBox::OnKeyDown(int, DWORD vk)
{
    ClampCursor();
    // Compared after the switch to tell a real change from a key without effect, such as Back at
    // the start of the text.
    const CWString before = m_strText;
    int32_t length = m_strText.GetLength();
    switch (vk)
    {
    case VK_BACK:
        if (m_nCursor > 0)
        {
            // With "ABCD" and the cursor at 2 this joins "A" and "CD", and the cursor moves to 1.
            m_strText = m_strText.Left(m_nCursor - 1) + m_strText.Mid(m_nCursor);
            --m_nCursor;
        }
        break;
    case VK_LEFT:
        m_nCursor = std::max(m_nCursor - 1, 0);
        break;
    case VK_RIGHT:
        m_nCursor = std::min(m_nCursor + 1, length);
        break;
    case VK_INSERT:
        m_bOverwrite = !m_bOverwrite;
        break;
    case VK_DELETE:
        m_strText = m_strText.Left(m_nCursor) + m_strText.Mid(m_nCursor + 1);
        ClampCursor();
        break;
    default:
        break;
    }
    // Worked out before any message goes out, as the receiver may alter the text or delete the
    // box. The && below also keeps the second message from being sent for a deleted box.
    bool changed = m_strText != before;
    if (Send(MSG_EDIT_KEY, vk) && changed)
        Send(MSG_EDIT_CHANGED, (MSGPARAM)this);
}

void CEditBox::OnChar(WCHAR ch, DWORD)
{
    ClampCursor();
    int32_t length = m_strText.GetLength();
    // Overwriting needs no free place while the cursor stands before the limit: with 5 of 5
    // characters, a cursor at 2 may still overwrite, but one at 5 may not add.
    bool room = length < m_nMaxLength || (m_bOverwrite && m_nCursor < m_nMaxLength);
    // Codes below 32 are control characters, such as the 8 of Back, and do not enter the text.
    WCHAR taken = ch >= 32 && room ? Filtered(m_nFilter, ch) : 0;
    if (taken != 0)
    {
        const CWString before = m_strText;
        CWString text = m_strText.Left(m_nCursor);
        text += taken;
        // With "ABCD", the cursor at 1 and "x" typed, inserting gives "AxBCD" and overwriting
        // gives "AxCD"; the cursor ends at 2 in both cases.
        text += m_strText.Mid(m_bOverwrite ? m_nCursor + 1 : m_nCursor);
        m_strText = text;
        ++m_nCursor;
        // Overwriting a character with itself moves the cursor but reports no change.
        if (m_strText != before && !Send(MSG_EDIT_CHANGED, (MSGPARAM)this))
            return;
    }
    Send(MSG_EDIT_KEY, ch);
}

// ---- Stylus

const CBitmapFont* CEditBox::Font() const
{
    return m_pFont != nullptr ? m_pFont : g_pDefaultFont;
}

LONG CEditBox::PrefixWidth(int32_t n) const
{
    return TextAdvanceWithFont(m_strText.Left(n).GetString(), Font());
}

HRESULT CEditBox::OnPenDown(int x, int, const POINT*)
{
    SetFocus();
    int32_t length = m_strText.GetLength();
    // The end of the text is the answer unless the loop finds a character under the point. With
    // prefix widths of 10, 20 and 30, x of 14 first falls below 20, at i of 2, so the cursor
    // becomes 1; x of 35 leaves it at 3.
    m_nCursor = length;
    if (Font() == nullptr)
        return S_OK;
    for (int32_t i = 1; i <= length; ++i)
    {
        if (PrefixWidth(i) > x)
        {
            m_nCursor = i - 1;
            break;
        }
    }
    return S_OK;
}

// ---- Drawing and ticking

void CEditBox::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible)
        return;
    LONG textX = x + std::max<LONG>(m_rcWindow.left, 0) + TEXT_INDENT;
    LONG textY = y + std::max<LONG>(m_rcWindow.top, 0);
    const CBitmapFont* pFont = Font();
    if (pFont != nullptr)
    {
        // A copy, so the padding is shown without entering the text. With a maximum of 6 and "AB"
        // typed, 4 pad characters follow.
        CWString shown = m_strText;
        int32_t missing = m_bPad ? m_nMaxLength - shown.GetLength() : 0;
        if (missing > 0)
            shown += CWString(m_chPad, missing);
        DrawTextWithFont(pSurface, textX, textY, shown.GetString(), pFont, 0, nullptr, 0, nullptr);
    }
    if (g_pFocusWindow != this)
        return;
    ClampCursor();
    // Measured on the text without padding, so the caret stands after the typed characters.
    LONG caretX = textX + (pFont != nullptr ? PrefixWidth(m_nCursor) : 0);
    if (m_bCaretLoaded)
        m_Caret.Draw(pSurface, -1, caretX, textY);
    else if (m_nBlinkCounter >= 0)
        pSurface->DrawLine(caretX, textY + m_nCaretTop + CARET_INSET, caretX,
                           textY + Height() + m_nCaretBottom - CARET_INSET, CARET_COLOR);
}

HRESULT CEditBox::Tick(DWORD)
{
    if (g_pFocusWindow != this)
        return S_OK;
    if (m_bCaretLoaded)
        m_Caret.Tick();
    else if (--m_nBlinkCounter < -m_nBlinkHalf)
        m_nBlinkCounter = m_nBlinkHalf;
    return S_OK;
}
