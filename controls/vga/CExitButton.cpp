/*
 * Wraps a single layout-defined button in a window that draws nothing and swallows stylus events
 * itself. The button is created with this window as its parent, and its click comes back through
 * OnMessage, which leaves a quit request on the root window.
 */
#include "controls/vga/CExitButton.h"

#include "core/app/CGameApp.h"
#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"

CExitButton::CExitButton() = default;

CExitButton::~CExitButton() = default;

HRESULT CExitButton::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    if (g_pResourceManager == nullptr)
        return ERR_NO_RESOURCE;
    CWindow::Create(id, prc, pParent, style | WND_TOPMOST_FIRST);
    const CIniSection* pSection = g_GuiSettings.FindSection("exit_btn");
    if (pSection == nullptr)
        return S_OK;
    // The layout section supplies the button's look and place; id and parent are fixed here
    // because OnMessage recognises the click by IDC_EXIT.
    return m_Button.CreateFromSection(IDC_EXIT, nullptr, this, 0, pSection);
}

void CExitButton::Draw(CGameSurface*, int, int, DWORD) {}

HRESULT CExitButton::Tick(DWORD)
{
    return S_OK;
}

HRESULT CExitButton::OnPenDown(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CExitButton::OnPenUp(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CExitButton::OnPenDblClick(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CExitButton::OnPenMove(int, int, const POINT*)
{
    return S_OK;
}

DWORD CExitButton::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    if (msg != MSG_CLICKED)
        return MR_UNHANDLED;
    // For MSG_CLICKED, extra is compared with the button's id. Quitting is only a value stored in
    // the root window, so this call returns normally to the button that sent the click.
    if (extra == IDC_EXIT && g_pRootWindow != nullptr)
        g_pRootWindow->m_nAppRequest = APPREQ_QUIT;
    return MR_HANDLED;
}

void CExitButton::OnSpare1() {}

void CExitButton::OnSpare2() {}
