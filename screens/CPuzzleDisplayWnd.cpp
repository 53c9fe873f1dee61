/*
 * Shows a notice between puzzle levels, then reports what comes next. NextLevelExists decides by
 * looking for the next level's settings section, and Create refuses to open without one, so the
 * puzzle set and level must be set beforehand. Draw waits for the button, adds the loading text,
 * then counts frames until the delay ends or a tap cuts it short.
 */
#include "screens/CPuzzleDisplayWnd.h"

#include "core/app/StateFiles.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

#include <memory>
#include <new>

CPuzzleDisplayWnd::~CPuzzleDisplayWnd()
{
    DeleteLabels(m_Labels);
    delete m_pTextFont;
    m_pTextFont = nullptr;
}

bool CPuzzleDisplayWnd::NextLevelExists() const
{
    CWString name = m_strPuzzleSet;
    CWString number;
    // At level 2 the set's name gets "_3" appended.
    number.Format("_%d", m_nPuzzleLevel + 1);
    name += number;
    std::unique_ptr<char[]> ansi(name.ToAnsi());
    return ansi != nullptr && g_GuiSettings.FindSection(ansi.get()) != nullptr;
}

HRESULT CPuzzleDisplayWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    if (!NextLevelExists())
        return ERR_FAILED;
    CreatePopup(id, prc, pParent, style, 0);
    m_sMenuName = MENU_PUZZLE_DISPLAY;
    // Reset before LoadSettings, which then fills in the delay; without a section the delay stays
    // 0.
    m_nDrawnFrames = 0;
    m_nOnScreenDelay = 0;
    m_bTapped = FALSE;
    m_bTextPending = TRUE;
    LoadSettings("puzzle_dsp_wnd");
    AddButton("puzzle_dsp_info_btn", IDC_PUZZLE_DSP_INFO, CMD_PUZZLE_INFO, TRUE, TRUE);
    LoadState();
    NotifyOpened();
    return S_OK;
}

void CPuzzleDisplayWnd::LoadSettings(const char* sectionName)
{
    CPopupWnd::LoadSettings(sectionName);
    const CIniSection* pSection = g_GuiSettings.FindSection(sectionName);
    // Without a section the present font and text rectangle are kept.
    if (pSection == nullptr)
        return;
    m_nOnScreenDelay = pSection->GetInt("onScreenDelay", 0);
    delete m_pTextFont;
    m_pTextFont = new (std::nothrow) CBitmapFont();
    if (m_pTextFont != nullptr)
        CreateFontFromIds(g_pResourceManager, m_pTextFont, pSection->GetDword("font", 0),
                          pSection->GetDword("font_a", 0), u"@EN");
    pSection->GetRect("outtxt_rect", &m_rcText);
}

HRESULT CPuzzleDisplayWnd::AddLoadingText()
{
    CWString text;
    // Levels count from 0 but are shown from 1: at level 0 the next section ends in "_1" and the
    // text says level 2.
    text.Format("loading level %d", m_nPuzzleLevel + 2);
    return AppendLabel(m_Labels, this, IDC_LOADING_TEXT, m_rcText, m_pTextFont, text.GetString())
               ? S_OK
               : E_OUTOFMEMORY;
}

void CPuzzleDisplayWnd::Draw(CGameSurface* pSurface, int x, int y, DWORD user)
{
    CPopupWnd::Draw(pSurface, x, y, user);
    if (m_bTextPending)
    {
        if (AllButtonsReleased(*this))
        {
            // Cleared before the label is made, so the text is tried once even if it fails.
            m_bTextPending = FALSE;
            AddLoadingText();
        }
        return;
    }
    ++m_nDrawnFrames;
    // A delay of 30 ends on the 30th frame after the text's, and 0 on the first. A tap made while
    // the button was still coming in is remembered and also ends it on the first.
    if (m_nDrawnFrames >= m_nOnScreenDelay || m_bTapped)
    {
        if (NextLevelExists())
            Notify(CMD_PUZZLE_NEXT_LEVEL, 0, 0);
        else
            Notify(CMD_PUZZLE_ALL_DONE, (MSGPARAM)(intptr_t)m_nScore, 0);
    }
}

HRESULT CPuzzleDisplayWnd::OnPenDown(int, int, const POINT*)
{
    // Only noted here; Draw sends the notice, so it goes out from one place.
    m_bTapped = TRUE;
    return S_OK;
}
