/*
 * Builds a high-score popup from a set of names and adds the table's text later, from the drawing
 * path. Create gives the classic names to CreateScreen, which turns them into button entries for
 * BuildMenu. LoadSettings replaces the two fonts that FillTable then uses to make labels from
 * m_pEntries. Draw runs FillTable on the first frame that finds the buttons released, so the
 * entries have to be set before that frame.
 */
#include "screens/CHighScoreWnd.h"

#include "core/app/BuildConfig.h"
#include "core/app/StateFiles.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

#include <memory>
#include <new>
#include <string>

namespace
{
constexpr int32_t MAX_ROW_BUTTONS = 5;

// The row buttons of this build's screens.
int32_t RowButtons()
{
    // Clamped to 0..5: a setting of 7 gives 5 and -1 gives 0. The classic row ids run from 14001
    // to 14005, so a sixth row would take the back button's 14006.
    int32_t rows = g_pBuild != nullptr ? g_pBuild->nHighScoreRows : MAX_ROW_BUTTONS;
    return rows < 0 ? 0 : rows > MAX_ROW_BUTTONS ? MAX_ROW_BUTTONS : rows;
}

// A font from the image and alpha ids the section names, with the given characters.
CBitmapFont* LoadFont(const CIniSection* pSection, const char* imageKey, const char* alphaKey,
                      const WCHAR* list)
{
    // The caller owns the font. Only a failed allocation gives null; without a section the font
    // comes back with nothing loaded into it.
    CBitmapFont* pFont = new (std::nothrow) CBitmapFont();
    if (pFont != nullptr && pSection != nullptr)
        CreateFontFromIds(g_pResourceManager, pFont, pSection->GetDword(imageKey, 0),
                          pSection->GetDword(alphaKey, 0), list);
    return pFont;
}
} // namespace

CHighScoreWnd::~CHighScoreWnd()
{
    // The labels were made with pointers to these fonts, so they go first.
    DeleteLabels(m_Labels);
    delete m_pNameFont;
    delete m_pScoreFont;
    m_pNameFont = m_pScoreFont = nullptr;
}

HRESULT CHighScoreWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    return CreateScreen(id, prc, pParent, style,
                        {MENU_HS_CLASSIC, "hs_classic_wnd", "hs_classic_", IDC_HS_CLASSIC_ROW1,
                         CMD_HS_CLASSIC_ROW, IDC_HS_CLASSIC_BACK, CMD_HS_CLASSIC_BACK});
}

HRESULT CHighScoreWnd::CreateScreen(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                    const SHighScoreScreen& names)
{
    // All the names are finished before c_str() is taken from them, because a later push_back
    // could move the strings and invalidate pointers already taken. Two classic rows give
    // "hs_classic_1_btn", "hs_classic_2_btn" and "hs_classic_back_btn".
    std::vector<std::string> sections;
    for (int32_t row = 1; row <= RowButtons(); ++row)
        sections.push_back(std::string(names.pszButtonPrefix) + std::to_string(row) + "_btn");
    sections.push_back(std::string(names.pszButtonPrefix) + "back_btn");
    std::vector<SMenuButton> buttons;
    for (int32_t row = 0; row < RowButtons(); ++row)
        buttons.push_back({sections[row].c_str(), names.nFirstRowId + row, names.nRowCommand, TRUE, TRUE});
    buttons.push_back({sections.back().c_str(), names.nBackId, names.nBackCommand, TRUE, TRUE});
    BuildMenu(this, id, prc, pParent, style, {names.pszMenuName, names.pszSection, 0, true}, buttons);
    return S_OK;
}

void CHighScoreWnd::LoadSettings(const char* sectionName)
{
    CPopupWnd::LoadSettings(sectionName);
    const CIniSection* pSection = g_GuiSettings.FindSection(sectionName);
    // Freeing the old pair first lets the settings be loaded again without a leak; on the first
    // load both are null and delete does nothing.
    delete m_pNameFont;
    delete m_pScoreFont;
    m_pNameFont = LoadFont(pSection, "name_font", "name_font_alpha", NameCharsList());
    m_pScoreFont = LoadFont(pSection, "score_font", "score_font_alpha", u"0123456789");
}

void CHighScoreWnd::Draw(CGameSurface* pSurface, int x, int y, DWORD user)
{
    CPopupWnd::Draw(pSurface, x, y, user);
    if (m_bRowsPending && AllButtonsReleased(*this))
    {
        // The result is not looked at: the flag clears even when there were no entries, and the
        // rows are not tried again on the next frame.
        FillTable();
        m_bRowsPending = FALSE;
    }
}

HRESULT CHighScoreWnd::FillTable()
{
    if (m_pEntries == nullptr)
        return ERR_FAILED;
    std::unique_ptr<char[]> menu(m_sMenuName.ToAnsi());
    for (int32_t i = 0; i < m_pEntries->GetSize(); ++i)
    {
        std::string name = std::string(menu ? menu.get() : "") + "_score" + std::to_string(i + 1);
        const CIniSection* pRow = g_GuiSettings.FindSection(name.c_str());
        // A missing section skips just this entry, so the layout decides which ranks show.
        if (pRow == nullptr)
            continue;
        const CHighScoreEntry& entry = (*m_pEntries)[i];
        RECT rcName = {}, rcScore = {};
        pRow->GetRect("nameField", &rcName);
        pRow->GetRect("scoreField", &rcScore);
        CWString score;
        score.Format("%d", entry.m_nScore);
        // Both labels of an entry share one id, 70002 for the entry at index 2. On failure the
        // labels already added stay in m_Labels and are freed with the window.
        if (!AppendLabel(m_Labels, this, IDC_HS_ROW_BASE + (DWORD)i, rcName, m_pNameFont,
                         entry.m_strName.GetString()) ||
            !AppendLabel(m_Labels, this, IDC_HS_ROW_BASE + (DWORD)i, rcScore, m_pScoreFont,
                         score.GetString()))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}
