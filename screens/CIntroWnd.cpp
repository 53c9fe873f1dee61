/*
 * Shows one picture and sends CMD_INTRO_DONE when the countdown in Tick ends or a key or tap
 * arrives. Create borrows the focus through m_Focus and the destructor returns it. The window does
 * not close itself; that is left to whoever gets the notice.
 */
#include "screens/CIntroWnd.h"

#include "core/resources/CResourceManager.h"
#include "core/settings/SettingsStores.h"
#include "screens/ScreenIds.h"

#include <new>

namespace
{
constexpr int32_t DEFAULT_TICKS_TO_CLOSE = 30;
}

CIntroWnd::~CIntroWnd()
{
    m_Focus.Return();
    delete m_pBackground;
    m_pBackground = nullptr;
}

HRESULT CIntroWnd::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style);
    m_Focus.Take(this);
    const CIniSection* pSection = g_GuiSettings.FindSection("intro_wnd");
    DWORD pictureId = pSection != nullptr ? pSection->GetDword("introBackground", 0) : 0;
    m_nTicksLeft = pSection != nullptr ? pSection->GetInt("ticksToClose", DEFAULT_TICKS_TO_CLOSE)
                                       : DEFAULT_TICKS_TO_CLOSE;
    // A failed allocation leaves null, which Tick answers by ending the intro. A picture that is
    // not found leaves a sprite without frames: Draw then paints nothing and the countdown runs as
    // usual.
    m_pBackground = new (std::nothrow) CSprite();
    void* pData = nullptr;
    DWORD size = 0;
    if (m_pBackground != nullptr && g_pResourceManager != nullptr &&
        g_pResourceManager->GetResource(pictureId, &pData, &size))
        m_pBackground->LoadMemory(pData, size, 0, 0);
    return S_OK;
}

void CIntroWnd::Draw(CGameSurface* pSurface, int, int, DWORD)
{
    if (m_pBackground != nullptr && m_pBackground->GetFrameCount() > 0)
        m_pBackground->Draw(pSurface, -1, 0, 0, &m_rcWindow);
}

HRESULT CIntroWnd::Tick(DWORD)
{
    if (m_pBackground == nullptr)
    {
        // Zeroing the count makes the state match an intro that has run out.
        m_nTicksLeft = 0;
        Notify(CMD_INTRO_DONE, 0, 0);
        return S_OK;
    }
    // A count of 0 or less never ends the intro by time.
    if (m_nTicksLeft > 0 && --m_nTicksLeft == 0)
        Notify(CMD_INTRO_DONE, 0, 0);
    return S_OK;
}

void CIntroWnd::OnKeyDown(int, DWORD)
{
    Notify(CMD_INTRO_DONE, 0, 0);
}

HRESULT CIntroWnd::OnPenDown(int, int, const POINT*)
{
    Notify(CMD_INTRO_DONE, 0, 0);
    return S_OK;
}
