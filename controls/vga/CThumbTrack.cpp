/*
 * Keeps the thumb's state and the pictures that go with it, and supplies the drawing, ticking and
 * capture steps that a derived control builds on. State changes pass through SetThumbState, which
 * respects the disabled state, to ForceThumbState, which does not. Losing the capture or releasing
 * a key brings a pressed thumb back to normal.
 */
#include "controls/vga/CThumbTrack.h"

#include <algorithm>

CThumbTrack::CThumbTrack() : m_bVertical(TRUE), m_ptGrab{0, 0}, m_nThumbState(THUMB_NONE), m_bPixelTest(FALSE)
{
}

CThumbTrack::~CThumbTrack() = default;

void CThumbTrack::CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style);
    m_bVertical = (style & SBS_VERTICAL) || !(style & SBS_HORIZONTAL);
    m_bPixelTest = (style & SBS_PIXEL_TEST) ? TRUE : FALSE;
}

void CThumbTrack::ReleaseStylus()
{
    // The test keeps a release here from taking the capture away from another window.
    if (g_pCaptureWindow == this)
        SetCapture(nullptr);
}

void CThumbTrack::SetThumbState(int32_t state, BOOL restart)
{
    if (m_nThumbState != THUMB_DISABLED)
        ForceThumbState(state, restart);
}

void CThumbTrack::ForceThumbState(int32_t state, BOOL restart)
{
    // The unsigned comparison catches negative states too: THUMB_NONE becomes 4294967295 and ends
    // as THUMB_DISABLED, so the index below is valid.
    if ((uint32_t)state >= (uint32_t)THUMB_STATES)
        state = THUMB_DISABLED;
    m_nThumbState = state;
    if (restart)
        m_Thumb[state].Restart();
}

CSprite* CThumbTrack::GetThumbSprite(int32_t state)
{
    CStateImages* pImages = GetThumbImages(state);
    return pImages != nullptr && pImages->m_bLoaded ? &pImages->m_Image : nullptr;
}

CSprite* CThumbTrack::GetTrackSprite()
{
    return m_Track.m_bLoaded ? &m_Track.m_Image : nullptr;
}

CStateImages* CThumbTrack::GetThumbImages(int32_t state)
{
    return (uint32_t)state < (uint32_t)THUMB_STATES ? &m_Thumb[state] : nullptr;
}

POINT CThumbTrack::DrawTrack(CGameSurface* pSurface, int x, int y)
{
    POINT origin = {x + std::max<LONG>(m_rcWindow.left, 0), y + std::max<LONG>(m_rcWindow.top, 0)};
    if (m_Track.m_bLoaded)
        m_Track.Draw(pSurface, origin.x, origin.y, &m_rcClip, m_bColorKeyed, m_nOpacity);
    return origin;
}

HRESULT CThumbTrack::Tick(DWORD)
{
    m_Track.m_Image.Tick();
    // Only the current state's pictures advance; THUMB_NONE is -1 and must not index the array.
    if (m_nThumbState >= 0)
    {
        m_Thumb[m_nThumbState].m_Image.Tick();
        m_Thumb[m_nThumbState].m_Alpha.Tick();
    }
    return S_OK;
}

void CThumbTrack::DrawSnapshot(CGameSurface*, int, int, DWORD) {}

void CThumbTrack::OnCaptureLost(CWindow*)
{
    SetThumbState(THUMB_NORMAL);
}

void CThumbTrack::OnKeyDown(int, DWORD)
{
    SetThumbState(THUMB_PRESSED);
}

void CThumbTrack::OnKeyUp(int, DWORD)
{
    SetThumbState(THUMB_NORMAL);
}

DWORD CThumbTrack::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    // The list names each thumb state by hand, so a further state has to be added to both calls.
    if (msg == MSG_RELEASE_SURFACES)
        ReleasePicturesById({&m_Track, &m_Thumb[0], &m_Thumb[1], &m_Thumb[2]});
    else if (msg == MSG_RESTORE_SURFACES)
        RestorePicturesById({&m_Track, &m_Thumb[0], &m_Thumb[1], &m_Thumb[2]});
    return Notify(msg, value, extra);
}
