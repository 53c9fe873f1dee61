/*
 * Runs a four-state picture button: the creators load or copy pictures for each state, and
 * FinishCreate picks the first state and, if needed, the size. After that SetState is the one
 * place where the shown state changes, driven by pen, keys, capture loss and Tick. A pen press
 * takes the capture and shows the pressed state, and the release sends MSG_RELEASED and
 * MSG_CLICKED, or leaves them to Tick when the click is deferred. Each notification goes through
 * Send, whose receiver may delete the button, so a handler must not touch members after Send
 * returns false.
 */
#include "controls/CButton.h"

#include "controls/ControlSections.h"
#include "controls/ControlSprites.h"
#include "core/resources/CResourceManager.h"
#include "core/window/PenPress.h"

#include <algorithm>

namespace
{
// Key prefixes of the states in the layout settings.
const char* const kImageKeys[BUTTON_STATES] = {"dis_ID", "app_ID", "rel_ID", "pres_ID"};
const char* const kAlphaKeys[BUTTON_STATES] = {"dis_AID", "app_AID", "rel_AID", "pres_AID"};
// The order in which the id and image creators load the states.
const int32_t kLoadOrder[BUTTON_STATES] = {BST_APPEARING, BST_RELEASED, BST_PRESSED, BST_DISABLED};

constexpr int32_t PRESS_SOUND_VOLUME = 30;

// The archive of the first id the resource manager finds one for, in the given order.
CResourceArchive* FirstArchive(const DWORD ids[BUTTON_STATES], const int32_t order[BUTTON_STATES])
{
    if (g_pResourceManager == nullptr)
        return nullptr;
    for (int32_t i = 0; i < BUTTON_STATES; ++i)
    {
        DWORD id = ids[order[i]];
        if (id == 0)
            continue;
        if (CResourceArchive* pArchive = g_pResourceManager->FindArchive(id))
            return pArchive;
    }
    return nullptr;
}
} // namespace

CButton::CButton() : m_nState(-1), m_bPixelTest(FALSE), m_bClickPending(FALSE), m_pPrevCapture(nullptr) {}

CButton::~CButton()
{
    CDeletionWatch::MarkDeleted(m_pWatch);
}

bool CButton::Send(DWORD msg, MSGPARAM value)
{
    return NotifyWatched(*this, m_pWatch, msg, value);
}

void CButton::NotePress()
{
    if (m_bVisible)
        m_nPressSeen = g_nPenPress;
}

// The test against 0 matters because m_nPressSeen also starts at 0: without it, a button that has
// seen no press would match whenever g_nPenPress is 0.
bool CButton::IsOwnPress() const
{
    return g_nPenPress != 0 && m_nPressSeen == g_nPenPress;
}

// ---- Creation

void CButton::CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style);
    m_bPixelTest = (style & BS_PIXEL_TEST) ? TRUE : FALSE;
}

// SetState comes before the size is worked out because it may reload pictures of a button with
// BS_LOAD_ON_DEMAND, and the size is taken from pictures that are loaded by then. A button without
// appearing pictures starts in the released state.
void CButton::FinishCreate()
{
    if (m_StateImages[BST_APPEARING].m_bLoaded)
        SetState(BST_APPEARING, FALSE);
    else
        SetState(BST_RELEASED, TRUE);

    // One empty dimension is enough to replace both, using the first loaded image in state order.
    // A rectangle at left 10, top 20 with no width and an image of 64 by 32 becomes right 74,
    // bottom 52. With nothing loaded the size is 0 by 0.
    if (m_rcWindow.left >= m_rcWindow.right || m_rcWindow.top >= m_rcWindow.bottom)
    {
        SIZE size = {0, 0};
        for (const CStateImages& images : m_StateImages)
        {
            if (images.m_bLoaded)
            {
                size = images.m_Image.GetSize();
                break;
            }
        }
        m_rcWindow.right = m_rcWindow.left + size.cx;
        m_rcWindow.bottom = m_rcWindow.top + size.cy;
    }
}

HRESULT CButton::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId,
                               DWORD appId, DWORD relId, DWORD presId, const AnimParams* anim)
{
    CreateWindow(id, prc, pParent, style);
    const DWORD ids[BUTTON_STATES] = {disId, appId, relId, presId};
    // When no archive is found the window still exists, without pictures, and the result is still
    // S_OK.
    if (CResourceArchive* pArchive = FirstArchive(ids, kLoadOrder))
    {
        for (int32_t state : kLoadOrder)
        {
            if (ids[state] != 0)
                m_StateImages[state].LoadFromArchive(pArchive, ids[state], 0, anim,
                                                     state == BST_APPEARING ? 0 : style);
        }
    }
    FinishCreate();
    return S_OK;
}

HRESULT CButton::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                  const CSprite* pDis, const CSprite* pApp, const CSprite* pRel,
                                  const CSprite* pPres, const AnimParams* anim)
{
    CreateWindow(id, prc, pParent, style);
    const CSprite* sprites[BUTTON_STATES] = {pDis, pApp, pRel, pPres};
    // No resource manager is needed here. A null sprite leaves its state without pictures.
    for (int32_t state : kLoadOrder)
    {
        if (sprites[state] != nullptr)
            m_StateImages[state].SetFromSprites(sprites[state], nullptr, anim,
                                                state == BST_APPEARING ? 0 : style);
    }
    FinishCreate();
    return S_OK;
}

HRESULT CButton::CreateFromSection(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                   const CIniSection* pSection)
{
    // Checked before CreateWindow, so a refused call leaves the button as it was.
    if (pSection == nullptr)
        return E_INVALIDARG;
    RECT rc;
    CreateWindow(id, SectionRect(*pSection, "rect", prc, &rc), pParent, style);

    if (g_pResourceManager != nullptr)
    {
        DWORD ids[BUTTON_STATES];
        for (int32_t state = 0; state < BUTTON_STATES; ++state)
            ids[state] = pSection->GetDword(kImageKeys[state], 0);
        int32_t values[4];
        // The four numbers of "animpar" take precedence and go to the loader. Without them
        // "animspeed" is read, 10 when absent, and applied after each load; a negative speed skips
        // that step and leaves the animation as the loader set it.
        bool hasAnim = pSection->GetInts4("animpar", values);
        AnimParams anim = {values[0], values[1], values[2], values[3]};
        int32_t animSpeed = hasAnim ? 0 : pSection->GetInt("animspeed", 10);

        // The archive is looked up in plain state order here, so a disabled picture decides first,
        // while CreateFromIds asks for the appearing one first.
        const int32_t stateOrder[BUTTON_STATES] = {0, 1, 2, 3};
        if (CResourceArchive* pArchive = FirstArchive(ids, stateOrder))
        {
            for (int32_t state = 0; state < BUTTON_STATES; ++state)
            {
                if (ids[state] == 0)
                    continue;
                CStateImages& images = m_StateImages[state];
                DWORD alphaId = pSection->GetDword(kAlphaKeys[state], 0);
                images.LoadFromArchive(pArchive, ids[state], alphaId, hasAnim ? &anim : nullptr,
                                       state == BST_APPEARING ? 0 : style);
                if (!hasAnim && animSpeed >= 0)
                {
                    // Image and alpha get the same parameters so that they step together.
                    images.m_Image.SetAnimation(1, animSpeed, 1, 0, 0);
                    images.m_Alpha.SetAnimation(1, animSpeed, 1, 0, 0);
                }
            }
        }
    }
    SetPressSound(pSection->GetDword("press_sound", 0));
    FinishCreate();
    return S_OK;
}

// ---- State

void CButton::SetState(int32_t state, BOOL restart)
{
    // The unsigned cast makes one comparison cover both ends: -1 becomes 0xFFFFFFFF, so negative
    // states turn into BST_DISABLED as well.
    if ((uint32_t)state >= (uint32_t)BUTTON_STATES)
        state = BST_DISABLED;
    // Setting the current state again keeps its pictures. The old ones are unloaded through
    // m_nState, so this must come before the new state is stored; the first call finds -1 there
    // and has nothing to unload.
    if ((m_nStyle & BS_LOAD_ON_DEMAND) && state != m_nState)
    {
        if (m_nState >= 0)
            m_StateImages[m_nState].Unload();
        if (!m_StateImages[state].m_bLoaded)
            m_StateImages[state].Reload();
    }
    m_nState = state;
    if (restart)
        m_StateImages[state].Restart();
}

CSprite* CButton::GetStateSprite(int32_t state)
{
    return (uint32_t)state < (uint32_t)BUTTON_STATES ? &m_StateImages[state].m_Image : nullptr;
}

CSprite* CButton::GetStateAlphaSprite(int32_t state)
{
    return (uint32_t)state < (uint32_t)BUTTON_STATES ? &m_StateImages[state].m_Alpha : nullptr;
}

HRESULT CButton::SetPressSound(DWORD resourceId)
{
    return m_PressSound.LoadSound(resourceId, FALSE);
}

bool CButton::IsTransparentAt(int x, int y) const
{
    // Before the first SetState m_nState is -1 and may not be used as an index.
    if (m_nState < 0)
        return false;
    const CStateImages& images = m_StateImages[m_nState];
    return IsTransparentPixel(images.m_Image, x, y, images.m_crColorKey);
}

// ---- Drawing and ticking

void CButton::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible || m_nState < 0 || !m_StateImages[m_nState].m_bLoaded)
        return;
    // A negative left or top counts as 0: with x 5 and left -8 the picture is drawn at 5.
    m_StateImages[m_nState].Draw(pSurface, x + std::max<LONG>(m_rcWindow.left, 0),
                                 y + std::max<LONG>(m_rcWindow.top, 0), &m_rcClip, m_bColorKeyed, m_nOpacity);
}

HRESULT CButton::Tick(DWORD)
{
    if (m_nState < 0)
        return S_OK;
    bool ended = false;
    CStateImages& images = m_StateImages[m_nState];
    if (images.m_bLoaded)
    {
        HRESULT hr = images.m_Image.Tick();
        // The alpha picture moves along with the image, but the image alone decides when the
        // animation has ended.
        images.m_Alpha.Tick();
        if (hr == ERR_ANIMATION_ENDED)
        {
            ended = true;
            // Kept in a local because the receiver of MSG_ANIM_DONE may change m_nState, and the
            // check below is about the state whose animation ended.
            int32_t state = m_nState;
            if ((m_nStyle & BS_NOTIFY_ANIM_END) && !Send(MSG_ANIM_DONE, (MSGPARAM)state))
                return S_OK;
            if (state == BST_APPEARING)
                SetState(BST_RELEASED, TRUE);
        }
    }
    else if (m_nState == BST_APPEARING)
    {
        // Without loaded pictures no animation can end, so the button would otherwise stay in the
        // appearing state.
        SetState(BST_RELEASED, TRUE);
    }

    // Delivers the click that OnPenDown or OnPenUp left pending. The flag is cleared even when the
    // click is dropped, for instance because the button was hidden or left the pressed state and
    // lacks BS_CLICK_ON_RELEASE. The state changes before the messages go out, since the button
    // may be gone after them.
    if (m_bClickPending && ended)
    {
        m_bClickPending = FALSE;
        if ((m_bVisible && m_nState == BST_PRESSED) || (m_nStyle & BS_CLICK_ON_RELEASE))
        {
            SetState(BST_RELEASED, TRUE);
            if (Send(MSG_RELEASED, (MSGPARAM)this))
                Send(MSG_CLICKED, (MSGPARAM)this);
        }
    }
    return S_OK;
}

// ---- Input

HRESULT CButton::OnPenDown(int x, int y, const POINT*)
{
    // Noted before the checks below, because a press refused here, such as one on a button still
    // appearing, may click on release with BS_CLICK_ON_RELEASE.
    NotePress();
    if (!m_bVisible || m_nState != BST_RELEASED)
        return ERR_FAILED;
    if (m_bPixelTest && IsTransparentAt(x, y))
        return S_OK;
    m_PressSound.PlaySound(1, PRESS_SOUND_VOLUME);
    SetState(BST_PRESSED, TRUE);
    // The old holder must be saved before SetCapture replaces it: OnPenUp hands the capture back
    // to it and OnCaptureLost compares against it.
    m_pPrevCapture = g_pCaptureWindow;
    SetCapture(this);
    // Set before MSG_PRESSED goes out, whose receiver may delete the button; nothing is touched
    // after that Send.
    if (m_nStyle & BS_DEFERRED_CLICK)
        m_bClickPending = TRUE;
    Send(MSG_PRESSED, (MSGPARAM)this);
    return S_OK;
}

HRESULT CButton::OnPenUp(int x, int y, const POINT*)
{
    // Comes before the early returns so that a refused release still gives the capture back.
    if (g_pCaptureWindow == this)
        SetCapture(m_pPrevCapture);
    if (!m_bVisible || (m_nState != BST_PRESSED && !(m_nStyle & BS_CLICK_ON_RELEASE)))
        return ERR_FAILED;
    // A tap on a button still appearing clicks it; a release that finds it made or shown meanwhile
    // does not.
    if (!IsOwnPress())
        return ERR_FAILED;
    // The state stays as it is until Tick sees the animation end. OnPenDown has already set the
    // flag for a press it accepted; a release that gets here through BS_CLICK_ON_RELEASE after a
    // refused press needs it set now.
    if (m_nStyle & BS_DEFERRED_CLICK)
    {
        m_bClickPending = TRUE;
        return S_OK;
    }
    // Changed before the pixel test, which therefore looks at the released picture, the same one
    // OnPenDown tested.
    SetState(BST_RELEASED, TRUE);
    // The release point may lie anywhere on the screen: outside the picture it is not transparent.
    if (m_bPixelTest && IsTransparentAt(x, y))
        return S_OK;
    if (Send(MSG_RELEASED, (MSGPARAM)this))
        Send(MSG_CLICKED, (MSGPARAM)this);
    return S_OK;
}

HRESULT CButton::OnPenDblClick(int x, int y, const POINT*)
{
    if (g_pCaptureWindow == this)
        SetCapture(nullptr);
    // The comparison refuses the disabled and appearing states as well as -1, the value before
    // creation. An accepted double click sends MSG_CLICKED alone, with no MSG_PRESSED or
    // MSG_RELEASED.
    if (!m_bVisible || m_nState < BST_RELEASED)
        return ERR_FAILED;
    SetState(BST_RELEASED, TRUE);
    if (m_bPixelTest && IsTransparentAt(x, y))
        return S_OK;
    Send(MSG_CLICKED, (MSGPARAM)this);
    return S_OK;
}

void CButton::OnCaptureLost(CWindow* pNewCapture)
{
    // OnPenUp gives the capture back to m_pPrevCapture while it still has to see the pressed
    // state, so that window as the new holder changes nothing. Any other holder ends the press
    // without a click.
    if (pNewCapture != m_pPrevCapture)
        SetState(BST_RELEASED, TRUE);
}

void CButton::OnKeyDown(int, DWORD)
{
    SetState(BST_PRESSED, TRUE);
}

void CButton::OnKeyUp(int, DWORD)
{
    SetState(BST_RELEASED, TRUE);
    // The last step, because the receiver may delete the button. A key click is reported without
    // MSG_PRESSED or MSG_RELEASED.
    Send(MSG_CLICKED, (MSGPARAM)this);
}

// ---- Messages

DWORD CButton::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (CWindow::OnMessage(msg, value, extra) == MR_HANDLED)
        return MR_HANDLED;
    if (msg == MSG_RELEASE_SURFACES)
    {
        for (CStateImages& images : m_StateImages)
        {
            // Sprites handed over by CreateFromImages have no resource id to reload them from, so
            // they are kept.
            if (images.m_nImageId != STATE_IMAGE_FROM_SPRITES)
                images.Unload();
        }
        m_PressSound.UnloadSound(TRUE);
    }
    else if (msg == MSG_RESTORE_SURFACES && g_pResourceManager != nullptr)
    {
        DWORD ids[BUTTON_STATES];
        for (int32_t state = 0; state < BUTTON_STATES; ++state)
        {
            const CStateImages& images = m_StateImages[state];
            bool fromArchive = images.m_nImageId != 0 && images.m_nImageId != STATE_IMAGE_FROM_SPRITES;
            // Picks the pictures to load again: those with an archive id that are not loaded now.
            // A 0 makes both FirstArchive and the loop below skip the state, which leaves
            // handed-over sprites and pictures still in memory alone.
            ids[state] = fromArchive && !images.m_bLoaded ? images.m_nImageId : 0;
        }
        const int32_t stateOrder[BUTTON_STATES] = {0, 1, 2, 3};
        if (CResourceArchive* pArchive = FirstArchive(ids, stateOrder))
        {
            for (int32_t state = 0; state < BUTTON_STATES; ++state)
            {
                if (ids[state] != 0)
                    m_StateImages[state].LoadFromArchive(pArchive, ids[state],
                                                         m_StateImages[state].m_nAlphaId, nullptr, 0);
            }
        }
        m_PressSound.LoadSound(0, FALSE);
    }
    return MR_UNHANDLED;
}
