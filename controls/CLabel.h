// A text label: lines split at backslash-n pairs (and, with LBL_WORD_WRAP, at spaces), each aligned
// left, right or centred in the label, drawn in a bitmap font straight onto the target (fonts with an
// alpha layer) or rendered once into a surface of the label's own that is blitted every frame.
#pragma once

#include "core/base/CWStringArray.h"
#include "core/graphics/CBitmapFont.h"
#include "core/window/CWindow.h"

constexpr DWORD LBL_AUTO_HEIGHT = 0x1000; // the height follows the lines
constexpr DWORD LBL_WORD_WRAP = 0x2000;   // lines also break at spaces to fit the width

// Alignments (only the bits of LBL_ALIGN_MASK are kept; any other value draws no text).
constexpr DWORD LBL_ALIGN_LEFT = 0x10000;
constexpr DWORD LBL_ALIGN_RIGHT = 0x20000;
constexpr DWORD LBL_ALIGN_CENTER = 0x30000;
constexpr DWORD LBL_ALIGN_MASK = 0xF0000;

class CLabel : public CWindow
{
public:
    CLabel();
    ~CLabel() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    void OnMove(const RECT& rcOld) override;
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // A font of the label's own from a font image resource (0: none), with the 161 characters of
    // CHARSET_ENRU. E_OUTOFMEMORY without a resource manager or when the resource cannot be read, else
    // the font build's status; the label is created in any case.
    virtual HRESULT CreateWithFontId(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD fontId,
                                     const WCHAR* text, DWORD align, COLORREF color);
    // A given font (null: the default font). Returns 0.
    virtual HRESULT CreateWithFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                   CBitmapFont* pFont, const WCHAR* text, DWORD align, COLORREF color);
    virtual HRESULT CreateDefaultFont(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      const WCHAR* text, DWORD align, COLORREF color);

    // Replace the text and lay it out again; a null text changes nothing.
    void SetText(const CWString& text);
    void SetText(const WCHAR* text);
    // A font with an alpha layer draws straight onto the target; any other (or null) through the text
    // surface, made anew at the label's size. With redraw the text is rendered again.
    void SetFont(CBitmapFont* pFont, BOOL redraw);
    // The width of a text in the label's font (or the default font); 0 without a font.
    int32_t GetTextWidth(const CWString& text) const;
    // Lines x (font height - 2).
    int32_t GetTextHeight() const;

    CGameSurface m_TextSurface;
    DWORD m_nAlign;
    COLORREF m_crText; // 0: the font's own colours
    CWStringArray m_Lines;
    CBitmapFont* m_pFont; // null: g_pDefaultFont
    BOOL m_bOwnFont;
    BOOL m_bUseSurface;

protected:
    void Layout();
    // Splits the text into m_Lines at backslash-n pairs, and with word wrap at spaces.
    void SplitLines();
    // Draws the lines onto the surface at (x, y), or, when drawing through the text surface, into it.
    void Render(CGameSurface* pSurface, int x, int y);
    void MakeTextSurface();
    const CBitmapFont* Font() const;

private:
    void Open(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD align, COLORREF color);
    // Appends one line cut at spaces so that each part fits the width; keep marks a position that is
    // never a break (the character right after a backslash-n pair), or -1.
    void WrapLine(const CWString& line, int32_t keep);
};
