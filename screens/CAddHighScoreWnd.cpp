/*
 * Builds the name-entry popup and turns a press on OK or an Enter key into the stored name. Create
 * places the keyboard and the name field with the font, picture and rectangles that LoadSettings
 * fills in, so these must be loaded by the time BuildMenu returns. Tick advances the counter that
 * OnMessage consults before it accepts the device's Enter.
 */
#include "screens/CAddHighScoreWnd.h"

#include "core/app/StateFiles.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "screens/MenuBuilder.h"
#include "screens/ScreenIds.h"

#include <algorithm>
#include <string>

const WCHAR NO_NAME[] = u"no name";

namespace
{
// Letters and digits as the files keep them.
constexpr int32_t NAME_FILTER = EDIT_FILTER_DIGITS | EDIT_FILTER_LETTERS | EDIT_FILTER_CODE_PAGE;
constexpr int32_t NAME_LENGTH = 5;
constexpr int32_t CARET_BLINK = 10;
constexpr int32_t KEYBOARD_VARIANTS = 2;
// The Enter keys: the device's and the on-screen keyboard's.
constexpr MSGPARAM VK_DEVICE_ENTER = 13;
constexpr MSGPARAM VK_KEYBOARD_ENTER = 0x13;

// Whether every button of the popup has come in: released, or pressed since.
bool AllButtonsIn(const CPopupWnd& popup)
{
    for (const CPopupButton* pButton : popup.m_Buttons)
    {
        // Relies on the numeric order of the button states: whatever lies below BST_RELEASED
        // counts as not yet in. A popup without buttons passes at once.
        if (pButton->GetState() < BST_RELEASED)
            return false;
    }
    return true;
}
} // namespace

CAddHighScoreWnd::~CAddHighScoreWnd()
{
    if (m_pParent != nullptr)
        m_pParent->SetFocus();
}

void CAddHighScoreWnd::LoadSettings(const char* sectionName)
{
    CPopupWnd::LoadSettings(sectionName);
    const CIniSection* pSection = g_GuiSettings.FindSection(sectionName);
    // Without the section the members keep their earlier values, at first empty rectangles and
    // picture 0.
    if (pSection == nullptr)
        return;
    CreateFontFromIds(g_pResourceManager, &m_EditFont, pSection->GetDword("edit_font", 0),
                      pSection->GetDword("edit_font_alpha", 0), NameCharsList());
    m_nKeyboardImage = pSection->GetDword("keyboard_img", 0);
    pSection->GetRectLTRB("keyboard_rect", &m_rcKeyboard);
    for (int32_t row = 0; row < KEYBOARD_ROW_COUNT; ++row)
    {
        // Keys count from 1 while rows count from 0: row 0 reads "keyboard_line1_rect".
        std::string key = "keyboard_line" + std::to_string(row + 1) + "_rect";
        pSection->GetRectLTRB(key.c_str(), &m_rcKeyRows[row]);
    }
    pSection->GetRectLTRB("edit_rect", &m_rcEdit);
}

HRESULT CAddHighScoreWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    BuildMenu(this, id, prc, pParent, style, {MENU_ADD_HIGH_SCORE, "addhscores_wnd", 0, false},
              {
                  {"addhscore_under_btn", IDC_ADDHS_UNDER, CMD_ADDHS_UNDER, TRUE, TRUE},
                  {"addhscore_ok_btn", IDC_ADDHS_OK, CMD_ADDHS_OK, TRUE, TRUE},
              });
    m_Keyboard.CreateFromIds(IDC_ADDHS_KEYBOARD, &m_rcKeyboard, this, WND_COLORKEY, m_nKeyboardImage,
                             KEYBOARD_VARIANTS);
    for (int32_t row = 0; row < KEYBOARD_ROW_COUNT; ++row)
        m_Keyboard.AddRow(m_rcKeyRows[row], g_KeyboardRows[row].pKeys, g_KeyboardRows[row].nCount);
    m_EditBox.CreateWithFont(IDC_ADDHS_EDIT, &m_rcEdit, this, 0, &m_EditFont, NAME_FILTER, 0, 0, CARET_BLINK);
    m_EditBox.SetMaxLength(NAME_LENGTH);
    m_EditBox.m_bPad = TRUE;
    m_EditBox.m_chPad = u'_';
    m_EditBox.SetFocus();
    return S_OK;
}

DWORD CAddHighScoreWnd::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (msg == MSG_PRESSED && extra == (MSGPARAM)IDC_ADDHS_OK)
    {
        m_strName = m_EditBox.m_strText;
    }
    else if (msg == MSG_EDIT_KEY && extra == IDC_ADDHS_EDIT &&
             (value == VK_DEVICE_ENTER || value == VK_KEYBOARD_ENTER))
    {
        // The early Enter is reported as handled, so neither the base class nor the OK button sees
        // it. The on-screen keyboard's Enter skips this wait.
        if (value == VK_DEVICE_ENTER && !TakesDeviceEnter())
            return MR_HANDLED;
        m_strName = m_EditBox.m_strText;
        if (CPopupButton* pOk = FindButton(IDC_ADDHS_OK))
            pOk->SetButtonState(BST_PRESSED, TRUE);
        return MR_HANDLED;
    }
    return CPopupWnd::OnMessage(msg, value, extra);
}

HRESULT CAddHighScoreWnd::Tick(DWORD flags)
{
    // Once started, the count goes on even if a button later drops below BST_RELEASED. The first
    // whole tick gives 1 and the thirtieth gives 30, where TakesDeviceEnter turns true; the cap
    // keeps it there.
    if (m_nTicksWhole > 0 || AllButtonsIn(*this))
        m_nTicksWhole = std::min(m_nTicksWhole + 1, ADDHS_ENTER_WAIT_TICKS);
    return CPopupWnd::Tick(flags);
}

CWString CAddHighScoreWnd::GetName()
{
    // The substitute is stored in m_strName itself, so later readers of the member see it too.
    if (m_strName.IsEmpty())
        m_strName = NO_NAME;
    return m_strName;
}
