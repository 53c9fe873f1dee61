/*
 * Assembles the help screen: the buttons through BuildMenu, then a scroll panel with one picture
 * in it, wired to the up and down buttons. The panel starts hidden, and Draw reveals it through
 * ShowContent once the buttons are released. From the next frame on, Draw also puts a pressed up
 * or down button back to released. LoadSettings supplies m_rcScroll, the rectangle Create hands to
 * the panel.
 */
#include "screens/CInstructionsWnd.h"

#include "core/app/BuildConfig.h"
#include "core/app/StateFiles.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

#include <algorithm>

namespace
{
constexpr int32_t MAX_PAGES = 3;
constexpr DWORD PANEL_STYLE = WND_COLORKEY | SPS_KEEP_ITEMS;
// While a button is held: 2 pixels per drawn frame for 30 ticks, then 10.
constexpr int32_t FIRST_STEP = 2;
constexpr int32_t LATER_STEP = 10;
constexpr int32_t STEP_DELAY = 30;

int32_t PageButtons()
{
    // The upper limit is also the length of kPageSections, so the page loop cannot run past it: 5
    // gives 3, and -1 gives 0.
    return std::clamp(g_pBuild != nullptr ? g_pBuild->nInstructionPages : MAX_PAGES, 0, MAX_PAGES);
}
} // namespace

CInstructionsWnd::~CInstructionsWnd()
{
    // The picture is declared after the panel and so is destroyed before it. The panel has to let
    // go of it while both exist, and must not free it, since it is a member.
    m_ScrollPanel.RemoveAll(FALSE);
}

HRESULT CInstructionsWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    static const char* const kPageSections[MAX_PAGES] = {"instructions_1_btn", "instructions_2_btn",
                                                         "instructions_3_btn"};
    std::vector<SMenuButton> buttons = {
        {"instructions_up_btn", IDC_INSTRUCTIONS_UP, CMD_INSTRUCTIONS_UP, TRUE, TRUE}};
    // Page 0 pairs "instructions_1_btn" with id 18502. The pages share one command, so the command
    // alone does not tell them apart.
    for (int32_t page = 0; page < PageButtons(); ++page)
        buttons.push_back(
            {kPageSections[page], IDC_INSTRUCTIONS_PAGE1 + page, CMD_INSTRUCTIONS_PAGE, TRUE, TRUE});
    buttons.push_back({"instructions_down_btn", IDC_INSTRUCTIONS_DOWN, CMD_INSTRUCTIONS_DOWN, TRUE, TRUE});
    buttons.push_back({"instructions_back_btn", IDC_INSTRUCTIONS_BACK, CMD_INSTRUCTIONS_BACK, TRUE, TRUE});
    BuildMenu(this, id, prc, pParent, style, {MENU_INSTRUCTIONS, "instructions_wnd", 0, true}, buttons);

    // The panel comes before the picture, which takes it as its parent, and after BuildMenu,
    // because the wiring below looks the buttons up.
    m_ScrollPanel.CreateFromIds(IDC_INSTRUCTIONS_SCROLL, &m_rcScroll, this, PANEL_STYLE, 0);
    m_HelpImage.CreateFromSection(IDC_INSTRUCTIONS_IMAGE, nullptr, &m_ScrollPanel, 0,
                                  g_GuiSettings.FindSection("help_image"));
    m_ScrollPanel.AddItem(&m_HelpImage, 0);
    const struct
    {
        int32_t button;
        int32_t id;
    } scrollButtons[] = {{SCROLL_BUTTON_UP, IDC_INSTRUCTIONS_UP},
                         {SCROLL_BUTTON_DOWN, IDC_INSTRUCTIONS_DOWN}};
    for (const auto& scroll : scrollButtons)
    {
        if (CPopupButton* pButton = FindButton(scroll.id))
            pButton->m_pListener = &m_ScrollPanel;
        m_ScrollPanel.SetScrollButtonId(scroll.button, scroll.id);
    }
    m_ScrollPanel.SetScrollSpeed(SCROLL_AXIS_VERTICAL, FIRST_STEP, LATER_STEP, STEP_DELAY);
    m_ScrollPanel.UpdateScrollInfo(TRUE, TRUE);
    m_ScrollPanel.m_bVisible = FALSE;
    return S_OK;
}

void CInstructionsWnd::LoadSettings(const char* sectionName)
{
    CPopupWnd::LoadSettings(sectionName);
    // Without a section the rectangle keeps its former value, all zeros at first.
    if (const CIniSection* pSection = g_GuiSettings.FindSection(sectionName))
        pSection->GetRect("scroll_rect", &m_rcScroll);
}

HRESULT CInstructionsWnd::ShowContent()
{
    m_ScrollPanel.m_bVisible = TRUE;
    return S_OK;
}

void CInstructionsWnd::Draw(CGameSurface* pSurface, int x, int y, DWORD user)
{
    CPopupWnd::Draw(pSurface, x, y, user);
    if (m_bContentHidden)
    {
        if (AllButtonsReleased(*this))
        {
            ShowContent();
            m_bContentHidden = FALSE;
        }
        // Leaving here keeps the button handling below for frames after the one that reveals the
        // panel.
        return;
    }
    for (CPopupButton* pButton : m_Buttons)
    {
        if (pButton->GetState() == BST_PRESSED &&
            (pButton->m_nButtonId == IDC_INSTRUCTIONS_UP || pButton->m_nButtonId == IDC_INSTRUCTIONS_DOWN))
            pButton->SetButtonState(BST_RELEASED, TRUE);
    }
}
