// A single-line text entry field: its text in a bitmap font, a cursor with a blinking caret while it
// has the keyboard focus, characters inserted or overwritten, filtered by class and limited in number,
// and optionally padded with a placeholder character up to the maximum length. Every key and every
// change is reported to the listener or the parent.
#pragma once

#include "controls/CDeletionWatch.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CSprite.h"
#include "core/window/CWindow.h"

// Filter bits: a character passes when any set bit accepts it.
constexpr int32_t EDIT_FILTER_DIGITS = 1;  // "0" to "9"
constexpr int32_t EDIT_FILTER_LETTERS = 2; // letters (Latin, Greek, Cyrillic)
constexpr int32_t EDIT_FILTER_OTHER = 4;   // neither letter nor digit, the space included
constexpr int32_t EDIT_FILTER_SPACE = 8;   // the space
constexpr int32_t EDIT_FILTER_ALL = 15;
// With the bits above: only what the code page keeps, a Latin letter with marks that it lacks as its
// plain letter (ë as e); any other character it lacks is refused.
constexpr int32_t EDIT_FILTER_CODE_PAGE = 16;

class CEditBox : public CWindow
{
public:
    CEditBox();
    ~CEditBox() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Blinks the caret while the box has the focus.
    HRESULT Tick(DWORD flags) override;
    // Back, Left, Right, Insert and Delete; then MSG_EDIT_KEY, then MSG_EDIT_CHANGED when the text changed.
    void OnKeyDown(int key, DWORD vk) override;
    // Inserts (or overwrites) what the filter lets in for the character while there is room;
    // MSG_EDIT_CHANGED when the text changed, and MSG_EDIT_KEY with the character always, last.
    void OnChar(WCHAR ch, DWORD keyData) override;
    // Takes the focus and puts the cursor before the first character that ends right of the point.
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;

    // With a font (null: the default font). The background and caret pictures (0: none) are read
    // through the resource manager; a frame of the caret picture lasts blinkHalf + 1 ticks. Returns 0.
    virtual HRESULT CreateWithFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                   CBitmapFont* pFont, int32_t filter, DWORD backgroundId, DWORD caretId,
                                   int32_t blinkHalf);
    virtual HRESULT CreateDefaultFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      int32_t filter, DWORD backgroundId, DWORD caretId, int32_t blinkHalf);

    // The text is cut to n characters and the cursor kept inside it.
    void SetMaxLength(int32_t n);
    // A null text changes nothing; the text is cut to the maximum length.
    void SetText(const WCHAR* text);
    CSprite* GetBackgroundSprite() { return m_bBackgroundLoaded ? &m_Background : nullptr; }
    CSprite* GetCaretSprite() { return m_bCaretLoaded ? &m_Caret : nullptr; }

    // Whether the filter bits accept the character.
    static bool Accepts(int32_t filter, WCHAR ch);
    // The character the filter lets in for ch (with EDIT_FILTER_CODE_PAGE, perhaps its plain letter);
    // 0 when it is refused.
    static WCHAR Filtered(int32_t filter, WCHAR ch);

    CBitmapFont* m_pFont;
    CSprite m_Background; // loaded, never drawn by the box
    BOOL m_bBackgroundLoaded;
    DWORD m_nBackgroundId;
    CSprite m_Caret;
    BOOL m_bCaretLoaded;
    DWORD m_nCaretId;
    int32_t m_nCursor;
    int32_t m_nBlinkHalf;
    int32_t m_nBlinkCounter; // the caret line shows while it is 0 or more
    BOOL m_bOverwrite;
    int32_t m_nFilter;
    int32_t m_nMaxLength;
    int32_t m_nCaretTop;
    int32_t m_nCaretBottom;
    BOOL m_bPad;
    WCHAR m_chPad;

private:
    const CBitmapFont* Font() const;
    // Where the pen stands after the first n characters of the text.
    LONG PrefixWidth(int32_t n) const;
    void ClampCursor();
    // A notification; false when its receiver deleted the box.
    bool Send(DWORD msg, MSGPARAM value);

    CDeletionWatch* m_pWatch = nullptr;
};
