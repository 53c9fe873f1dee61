/*
 * Shows a picture, a text and one or two buttons as a modal window and reports the chosen button
 * to the listener. The creators make the picture first, because Open takes the box's size from it,
 * then add the label and the buttons. Open and the destructor keep a chain of modal windows
 * through g_pModalWindow and m_pNextModal, and the list from s_pFirstBox lets a box find the
 * others that point to it. Clicks end in OnMessage, where the box may be deleted.
 */
#include "controls/CMessageBox.h"

#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"

CMessageBox* CMessageBox::s_pFirstBox = nullptr;

namespace
{
constexpr LONG MESSAGE_BOX_ZORDER = 1000;
constexpr LONG DARKEN_OPACITY = 128;
constexpr int32_t SHOW_SOUND_VOLUME = 30;
constexpr int32_t PICTURE_SPEED = 10;
// The buttons of the id and image creators play their appearing picture once, then take presses.
constexpr AnimParams APPEAR_ONCE = {0, 1, CSprite::KEEP_SPEED, 1};

// The section of g_GuiSettings that a key of the box's section names, or null.
const CIniSection* NamedSection(const CIniSection* pSection, const char* key)
{
    const char* name = pSection->FindValue(key);
    return name != nullptr ? g_GuiSettings.FindSection(name) : nullptr;
}
} // namespace

CMessageBox::CMessageBox()
    : m_crText(0), m_bAutoDelete(FALSE), m_pNextModal(nullptr), m_nTicks(0), m_pNextBox(s_pFirstBox)
{
    m_bColorKeyed = 1;
    m_nZOrder = MESSAGE_BOX_ZORDER;
    s_pFirstBox = this;
}

CMessageBox::~CMessageBox()
{
    CDeletionWatch::MarkDeleted(m_pWatch);
    if (g_pModalWindow == this)
        g_pModalWindow = m_pNextModal;
    // A box that goes out of order must not stay in another box's chain.
    for (CMessageBox** pp = &s_pFirstBox; *pp != nullptr;)
    {
        CMessageBox* pBox = *pp;
        // After the removal pp stays where it is, since *pp is already the next box.
        if (pBox == this)
        {
            *pp = m_pNextBox;
            continue;
        }
        // If box B was opened over box A and A goes first, B takes over A's next modal window.
        // Without this, B's own end would make a deleted box modal.
        if (pBox->m_pNextModal == this)
            pBox->m_pNextModal = m_pNextModal;
        pp = &pBox->m_pNextBox;
    }
}

// ---- Creation

HRESULT CMessageBox::Open(DWORD id)
{
    if (g_pRootWindow == nullptr)
        return ERR_FAILED;
    // A 200 x 100 picture in a 240 x 320 root window goes to left 120 - 100 = 20 and top 160 - 50
    // - 10 = 100.
    int w = m_Picture.Width(), h = m_Picture.Height();
    int left = g_pRootWindow->Width() / 2 - w / 2;
    int top = g_pRootWindow->Height() / 2 - h / 2 - 10;
    RECT rc = {left, top, left + w, top + h};
    CWindow::Create(id, &rc, g_pRootWindow, WND_TOPMOST_FIRST);
    m_bColorKeyed = 1;
    // An owner that wants the box to delete itself has to set this after creating it.
    m_bAutoDelete = FALSE;
    // The window that was modal until now becomes modal again in the destructor. A box is to be
    // opened once, else it would remember itself.
    m_pNextModal = g_pModalWindow;
    g_pModalWindow = this;
    return S_OK;
}

// The box's style doubles as the label's alignment: CLabel keeps just the LBL_ALIGN_MASK bits, and
// a style with none of them shows no text.
void CMessageBox::AddLabel(const WCHAR* text, DWORD style, const RECT& rcText, CBitmapFont* pFont)
{
    m_Label.CreateWithFont(IDC_MSGBOX_TEXT, &rcText, this, 0, pFont, text, style, m_crText);
    m_Label.m_bColorKeyed = 1;
}

HRESULT CMessageBox::CreateFromSection(DWORD id, const WCHAR* text, DWORD style, DWORD,
                                       const CIniSection* pSection)
{
    HRESULT hr = m_Picture.CreateFromSection(IDC_MSGBOX_PICTURE, nullptr, this, WND_COLORKEY, pSection);
    // Returning before Open leaves g_pModalWindow as it was.
    if (hr != S_OK)
        return hr;
    hr = Open(id);
    if (hr != S_OK)
        return hr;
    int w = Width(), h = Height();

    pSection->GetColor("text_color", &m_crText);
    RECT rcText = {5, 34, w - 5, h - 34};
    // The bottom of this rectangle also places the buttons, 1 below it, so changing the text area
    // moves them too.
    pSection->GetRect("text_rect", &rcText);
    CBitmapFont* pFont = LoadFontFromSection(g_pResourceManager, &m_Font, pSection, "text_font",
                                             "text_font_a", "text_font_chars");
    AddLabel(text, style, rcText, pFont);

    // The value of "ok_bnt" is the name of another section, which describes the button.
    if (const CIniSection* pOk = NamedSection(pSection, "ok_bnt"))
        m_OkButton.CreateFromSection(IDC_MSGBOX_OK, nullptr, this, 0, pOk);
    if (TwoButtons(style))
    {
        if (const CIniSection* pCancel = NamedSection(pSection, "cancel_bnt"))
            m_CancelButton.CreateFromSection(IDC_MSGBOX_CANCEL, nullptr, this, 0, pCancel);
        // With w = 200 and buttons 40 wide, the x values are 50 - 20 = 30 and 150 - 20 = 130.
        m_OkButton.MoveBy(w / 4 - m_OkButton.Width() / 2, rcText.bottom + 1);
        m_CancelButton.MoveBy(3 * w / 4 - m_CancelButton.Width() / 2, rcText.bottom + 1);
    }
    else
    {
        m_OkButton.MoveTo(w / 2 - m_OkButton.Width() / 2, rcText.bottom + 1);
    }
    m_ShowSound.LoadSound(pSection->GetDword("show_sound", 0), FALSE);
    return S_OK;
}

// The buttons come as a callback because they are made after Open has succeeded and before place
// reads their sizes. The picture's status comes in as a value, since the picture has to exist
// before Open.
HRESULT CMessageBox::OpenPlain(HRESULT hrPicture, DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                               const std::function<void()>& makeButtons)
{
    if (hrPicture != S_OK)
        return hrPicture;
    HRESULT hr = Open(id);
    if (hr != S_OK)
        return hr;
    m_crText = color;
    RECT rcText = {5, 34, Width() - 5, Height() - 10};
    AddLabel(text, style, rcText, nullptr);
    makeButtons();
    auto place = [&](CButton& button, int centre) {
        // In a box 120 high the text area ends at 110, so a button 20 high starts at 110 - 5 - 20
        // = 85.
        button.MoveTo(centre - button.Width() / 2, rcText.bottom - 5 - button.Height());
    };
    if (TwoButtons(style))
    {
        place(m_OkButton, Width() / 4);
        place(m_CancelButton, 3 * Width() / 4);
    }
    else
    {
        place(m_OkButton, Width() / 2);
    }
    return S_OK;
}

HRESULT CMessageBox::CreateFromIds(DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                                   DWORD backgroundId, DWORD okImage1, DWORD okImage2, DWORD cancelImage1,
                                   DWORD cancelImage2)
{
    HRESULT hr = m_Picture.CreateFromIds(IDC_MSGBOX_PICTURE, nullptr, this, WND_COLORKEY, backgroundId, 0,
                                         PICTURE_SPEED);
    return OpenPlain(hr, id, text, style, color, [&] {
        m_OkButton.CreateFromIds(IDC_MSGBOX_OK, nullptr, this, 0, 0, okImage1, okImage2, 0, &APPEAR_ONCE);
        if (TwoButtons(style))
            m_CancelButton.CreateFromIds(IDC_MSGBOX_CANCEL, nullptr, this, 0, 0, cancelImage1, cancelImage2,
                                         0, &APPEAR_ONCE);
    });
}

HRESULT CMessageBox::CreateFromImages(DWORD id, const WCHAR* text, DWORD style, COLORREF color,
                                      const CSprite* pBackground, const CSprite* pOkImage1,
                                      const CSprite* pOkImage2, const CSprite* pCancelImage1,
                                      const CSprite* pCancelImage2)
{
    HRESULT hr =
        m_Picture.CreateFromImages(IDC_MSGBOX_PICTURE, nullptr, this, WND_COLORKEY, pBackground, nullptr);
    return OpenPlain(hr, id, text, style, color, [&] {
        m_OkButton.CreateFromImages(IDC_MSGBOX_OK, nullptr, this, 0, nullptr, pOkImage1, pOkImage2, nullptr,
                                    &APPEAR_ONCE);
        if (TwoButtons(style))
            m_CancelButton.CreateFromImages(IDC_MSGBOX_CANCEL, nullptr, this, 0, nullptr, pCancelImage1,
                                            pCancelImage2, nullptr, &APPEAR_ONCE);
    });
}

// ---- Drawing, ticking and messages

void CMessageBox::Draw(CGameSurface* pSurface, int, int, DWORD)
{
    if (!m_bVisible)
        return;
    KitEffect effect = {0, DARKEN_OPACITY, 0, {0, 0}};
    // The null rectangle stands for the whole surface, so the box's own position plays no part;
    // the picture, text and buttons are windows of their own.
    pSurface->FillRect(nullptr, 0, KIT_FILL_OPACITY, &effect);
}

HRESULT CMessageBox::Tick(DWORD)
{
    // The sound waits for the first tick and plays once, as the counter only grows from there.
    if (m_nTicks == 0)
        m_ShowSound.PlaySound(1, SHOW_SOUND_VOLUME);
    ++m_nTicks;
    return S_OK;
}

DWORD CMessageBox::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    if (msg == MSG_CLICKED && (extra == IDC_MSGBOX_OK || extra == IDC_MSGBOX_CANCEL))
    {
        // The listener may delete the box itself, so the watch is asked before m_bAutoDelete is
        // read.
        CDeletionWatch watch(m_pWatch);
        NotifyListener(MSG_BOX_RESULT, (MSGPARAM)this,
                       extra == IDC_MSGBOX_OK ? MB_RESULT_OK : MB_RESULT_CANCEL);
        if (!watch.Deleted() && m_bAutoDelete)
        {
            m_bVisible = FALSE;
            // Requires a box made with new. Afterwards a constant is returned and no member is
            // read.
            delete this;
        }
        return MR_HANDLED;
    }
    return NotifyListener(msg, value, extra);
}
