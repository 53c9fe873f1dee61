// The modal message box: a picture with a text and an OK button, or OK and Cancel, centred on the
// screen over a darkened game. While it exists it is the modal window; it reports the button chosen
// with MSG_BOX_RESULT.
#pragma once

#include "controls/CButton.h"
#include "controls/CDeletionWatch.h"
#include "controls/CImageCtrl.h"
#include "controls/CLabel.h"
#include "core/graphics/CBitmapFont.h"
#include "core/sound/CSoundItem.h"

#include <functional>

// Box styles: the bits of LBL_ALIGN_MASK align the text; both bits of MB_OKCANCEL give two buttons.
constexpr DWORD MB_OKCANCEL = 0x2000200;

// Ids of the box's children.
constexpr DWORD IDC_MSGBOX_PICTURE = 0x2000001;
constexpr DWORD IDC_MSGBOX_TEXT = 0x2000002;
constexpr DWORD IDC_MSGBOX_OK = 0x2000003;
constexpr DWORD IDC_MSGBOX_CANCEL = 0x2000004;

// The extra of MSG_BOX_RESULT.
constexpr MSGPARAM MB_RESULT_OK = 1;
constexpr MSGPARAM MB_RESULT_CANCEL = 2;

class CMessageBox : public CWindow
{
public:
    CMessageBox();
    // Hands the modal window back when the box holds it, and unlinks the box from the modal chain of
    // every other box.
    ~CMessageBox() override;

    // Darkens the whole target.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // The show sound on the first tick.
    HRESULT Tick(DWORD flags) override;
    // The clicks of OK and Cancel become MSG_BOX_RESULT; every other message goes on to the listener or
    // the parent.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // The box from resource ids: the picture (speed 10), the text in the default font, each button from
    // two picture ids (its appearing and released pictures). The picture's status, or ERR_FAILED without
    // a root window.
    virtual HRESULT CreateFromIds(DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                                  DWORD backgroundId, DWORD okImage1, DWORD okImage2, DWORD cancelImage1,
                                  DWORD cancelImage2);
    // The same from ready sprites.
    virtual HRESULT CreateFromImages(DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                                     const CSprite* pBackground, const CSprite* pOkImage1,
                                     const CSprite* pOkImage2, const CSprite* pCancelImage1,
                                     const CSprite* pCancelImage2);
    // The box from a section of the layout settings; its buttons come from the sections of
    // g_GuiSettings that "ok_bnt" and "cancel_bnt" name. spare is not used. The picture's creation
    // status (the box is then not created), ERR_FAILED without a root window, else 0.
    virtual HRESULT CreateFromSection(DWORD id, const WCHAR* text, DWORD style, DWORD spare,
                                      const CIniSection* pSection);

    CImageCtrl m_Picture;
    CLabel m_Label;
    CButton m_OkButton;
    CButton m_CancelButton;
    CBitmapFont m_Font;
    COLORREF m_crText;
    BOOL m_bAutoDelete; // deletes itself (it must have been made with new) once it has reported
    CWindow* m_pNextModal;
    CSoundItem m_ShowSound;
    int32_t m_nTicks;

private:
    // Places the box (the picture's size, centred 10 pixels above the middle of the root) in the root
    // and makes it the modal window. ERR_FAILED without a root window.
    HRESULT Open(DWORD id);
    void AddLabel(const WCHAR* text, DWORD style, const RECT& rcText, CBitmapFont* pFont);
    // The rest of the id and image creators once the picture is made: the box, the text in the default
    // font, the buttons that makeButtons creates, placed with their bottoms 5 pixels above the text's.
    HRESULT OpenPlain(HRESULT hrPicture, DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                      const std::function<void()>& makeButtons);
    static bool TwoButtons(DWORD style) { return (style & MB_OKCANCEL) == MB_OKCANCEL; }

    CDeletionWatch* m_pWatch = nullptr;
    // Every live box, for unlinking the modal chain.
    CMessageBox* m_pNextBox = nullptr;
    static CMessageBox* s_pFirstBox;
};
