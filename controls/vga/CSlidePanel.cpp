/*
 * Shows a picture with owned child windows on it and slides the whole between an open and a closed
 * rectangle. Close renders the panel into a snapshot, and an animated slide in either direction
 * shows parts of that snapshot while m_rcCurrent moves. DrawSnapshot drives the slide: each call
 * advances the edges one step, and the first call that finds none left to move sets the window's
 * rectangle and flips m_bClosed. SetSlide has to supply the rectangles beforehand, and the
 * snapshot surface must already exist from creation.
 */
#include "controls/vga/CSlidePanel.h"

#include "controls/ControlSprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double QUARTER_TURN = std::numbers::pi / 2;
constexpr double DEFAULT_STEP = std::numbers::pi / 30;

LONG& Edge(RECT& rc, int edge)
{
    switch (edge)
    {
    case SLIDE_LEFT:
        return rc.left;
    case SLIDE_TOP:
        return rc.top;
    case SLIDE_RIGHT:
        return rc.right;
    default:
        return rc.bottom;
    }
}

// Takes a copy, so constant rectangles can be read through Edge, which needs a writable one.
LONG EdgeOf(RECT rc, int edge)
{
    return Edge(rc, edge);
}
} // namespace

CSlidePanel::CSlidePanel()
    : m_rcCurrent{0, 0, 0, 0}, m_bClosed(false), m_rcClosed{0, 0, 0, 0}, m_rcOpen{0, 0, 0, 0},
      m_bSliding(false), m_bAnchorVertical(false), m_bAnchorHorizontal(false), m_bPixelTest(FALSE)
{
    for (int e = 0; e < SLIDE_EDGES; ++e)
    {
        m_bEdgeMoves[e] = false;
        m_dAngle[e] = 0;
        m_dStep[e] = DEFAULT_STEP;
        m_nDistance[e] = 0;
    }
}

CSlidePanel::~CSlidePanel()
{
    RemoveAll();
}

// ---- Creation

void CSlidePanel::CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CWindow::Create(id, prc, pParent, style);
    m_rcCurrent = m_rcWindow;
    m_bPixelTest = (style & 0x100) ? TRUE : FALSE;
}

HRESULT CSlidePanel::CreateSnapshot()
{
    return m_Snapshot.CreateSurface(0, Width(), Height());
}

HRESULT CSlidePanel::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD pictureId)
{
    CreateWindow(id, prc, pParent, style);
    LoadPictureById(m_Picture, pictureId, 0, nullptr);
    // The status returned is the snapshot surface's; the picture's loading status is not passed
    // on.
    return CreateSnapshot();
}

HRESULT CSlidePanel::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      const CSprite* pPicture)
{
    CreateWindow(id, prc, pParent, style);
    SetPictureFromSprite(m_Picture, pPicture, nullptr, nullptr);
    return CreateSnapshot();
}

// ---- Items

DWORD CSlidePanel::AddItem(CWindow* pItem)
{
    if (pItem == nullptr)
        return SLIDE_NO_ITEM;
    for (CWindow* pOther : m_Items)
    {
        if (pOther == pItem)
            return S_OK;
    }
    // An item still held by another parent is taken out of it first, so that it does not stay a
    // child of two windows. From here the panel owns the item and deletes it in RemoveItem or
    // RemoveAll, so it must come from new.
    if (pItem->m_pParent != nullptr && pItem->m_pParent != this)
        pItem->m_pParent->RemoveChild(pItem);
    pItem->m_pParent = this;
    m_Items.Add(pItem);
    AddChild(pItem);
    return S_OK;
}

CWindow* CSlidePanel::FindItem(DWORD id) const
{
    for (CWindow* pItem : m_Items)
    {
        if (pItem->m_nID == id)
            return pItem;
    }
    return nullptr;
}

DWORD CSlidePanel::RemoveItem(DWORD id)
{
    for (int32_t i = 0; i < m_Items.GetSize(); ++i)
    {
        CWindow* pItem = m_Items[i];
        if (pItem->m_nID != id)
            continue;
        // Taken off the list before the delete, so the list holds no dangling pointer while the
        // item's destructor runs.
        m_Items.RemoveAt(i);
        delete pItem; // leaves the children with its destructor
        return MR_HANDLED;
    }
    return MR_NO_RECEIVER;
}

void CSlidePanel::RemoveAll()
{
    while (m_Items.GetSize() > 0)
    {
        CWindow* pItem = m_Items[m_Items.GetSize() - 1];
        m_Items.RemoveAt(m_Items.GetSize() - 1);
        delete pItem;
    }
}

CSprite* CSlidePanel::GetPicture()
{
    return m_Picture.m_bLoaded ? &m_Picture.m_Image : nullptr;
}

// ---- Sliding

void CSlidePanel::SetSlide(const RECT& open, const RECT& closed, int32_t pixelsPerStep, bool anchorVertical,
                           bool anchorHorizontal)
{
    m_rcOpen = open;
    m_rcClosed = closed;
    m_bAnchorVertical = anchorVertical;
    m_bAnchorHorizontal = anchorHorizontal;
    // At least one pixel per step, since the distance is divided by it below.
    int64_t pixels = std::max<int32_t>(pixelsPerStep, 1);
    for (int e = 0; e < SLIDE_EDGES; ++e)
    {
        int64_t distance = (int64_t)EdgeOf(closed, e) - EdgeOf(open, e);
        if (distance == 0)
            continue;
        m_nDistance[e] = (int32_t)std::clamp<int64_t>(distance, INT32_MIN, INT32_MAX);
        m_bEdgeMoves[e] = true;
        // An edge shorter than one step still takes a frame.
        int64_t frames = std::max<int64_t>(std::llabs(distance) / pixels, 1);
        // The eased movement covers a quarter turn, split evenly over the frames. A distance of 90
        // at 30 pixels per step gives 3 frames of 30 degrees; the pixels moved in each frame
        // differ.
        m_dStep[e] = QUARTER_TURN / (double)frames;
    }
}

void CSlidePanel::StartSlide()
{
    for (double& angle : m_dAngle)
        angle = 0;
    m_bSliding = true;
    m_bSnapshot = TRUE;
}

void CSlidePanel::Close(bool animate)
{
    // A call during a slide is dropped, not queued.
    if (m_bClosed || m_bSliding)
        return;
    // Pixels that the rendering leaves untouched keep the key colour, so a colour-keyed panel
    // stays transparent there.
    m_Snapshot.FillRect(nullptr, COLOR_KEY);
    RECT clip = {m_rcOpen.left, m_rcOpen.top, m_rcOpen.left + m_Snapshot.GetWidth(),
                 m_rcOpen.top + m_Snapshot.GetHeight()};
    // The offset brings the open rectangle's corner to (0, 0) of the snapshot, the origin
    // DrawSnapshot counts from.
    RenderTree(&m_Snapshot, -m_rcOpen.left, -m_rcOpen.top, clip, 0);
    if (animate)
    {
        StartSlide();
        return;
    }
    m_rcCurrent = m_rcClosed;
    SetRect(&m_rcClosed);
    m_bClosed = true;
}

void CSlidePanel::Open(bool animate)
{
    if (!m_bClosed || m_bSliding)
        return;
    // Nothing is rendered on opening: the slide shows the snapshot that the last Close made, so
    // changes to the items since then appear only when it ends.
    if (animate)
    {
        StartSlide();
        return;
    }
    m_rcCurrent = m_rcOpen;
    SetRect(&m_rcOpen);
    m_bClosed = false;
}

bool CSlidePanel::StepEdges()
{
    // Closed slides towards the open rectangle, open towards the closed one. An edge moves while it is
    // not at its target, from whichever side it comes.
    const RECT& target = m_bClosed ? m_rcOpen : m_rcClosed;
    bool moved = false;
    for (int e = 0; e < SLIDE_EDGES; ++e)
    {
        LONG& edge = Edge(m_rcCurrent, e);
        if (!m_bEdgeMoves[e] || edge == EdgeOf(target, e))
            continue;
        m_dAngle[e] = std::min(m_dAngle[e] + m_dStep[e], QUARTER_TURN);
        double rest = 1.0 - std::sin(m_dAngle[e]);
        // Squaring the rest gives a fast start and a soft stop. Closing from 0 to 90 in 3 frames,
        // the offsets are 22, 1 and 0, so the edge goes to 68, 89 and 90; opening from 90 takes it
        // to 22, 1 and 0.
        LONG offset = (LONG)(m_nDistance[e] * rest * rest);
        edge = m_bClosed ? EdgeOf(m_rcOpen, e) + offset : EdgeOf(m_rcClosed, e) - offset;
        moved = true;
    }
    return moved;
}

void CSlidePanel::DrawSnapshot(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible || !m_bSliding)
        return;
    if (!StepEdges())
    {
        RECT target = m_bClosed ? m_rcOpen : m_rcClosed;
        m_rcCurrent = target;
        // Until now only m_rcCurrent has moved; the window itself takes the new rectangle once, at
        // the end.
        SetRect(&target);
        // Flipped after the target is chosen, because the flag decides which rectangle that is.
        m_bClosed = !m_bClosed;
        m_bSliding = false;
        m_bSnapshot = FALSE;
    }
    // The snapshot's rows are those of the open rectangle: from its top when anchored, else up to its
    // bottom.
    const RECT& cur = m_rcCurrent;
    LONG height = cur.bottom - cur.top, openHeight = m_rcOpen.bottom - m_rcOpen.top;
    // With an open height of 200 and a current height of 80, an anchored panel shows rows 0 to 80
    // and an unanchored one rows 120 to 200.
    RECT source = {cur.left - m_rcOpen.left, m_bAnchorVertical ? 0 : openHeight - height,
                   cur.right - m_rcOpen.left, m_bAnchorVertical ? height : openHeight};
    // Unanchored, the strip's right end stays on the open rectangle's right edge: for an open span
    // of 0 to 100 and a current one of 0 to 70, it is drawn from 30 to 100.
    int dx = m_bAnchorHorizontal ? x + m_rcOpen.left : x + cur.left + m_rcOpen.right - cur.right;
    KitEffect effect = {0, (LONG)m_nOpacity, 0, {0, 0}};
    DWORD flags = (m_bColorKeyed ? KIT_BLT_KEYSRC : 0) | (m_nOpacity != 0 ? KIT_BLT_OPACITY : 0);
    pSurface->Blt(dx, y + cur.top, &m_Snapshot, &source, flags, m_nOpacity != 0 ? &effect : nullptr);
}

// ---- Drawing, ticking, input and messages

void CSlidePanel::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible || !m_Picture.m_bLoaded)
        return;
    m_Picture.Draw(pSurface, x + std::max<LONG>(m_rcWindow.left, 0), y + std::max<LONG>(m_rcWindow.top, 0),
                   &m_rcClip, m_bColorKeyed, m_nOpacity);
}

HRESULT CSlidePanel::Tick(DWORD)
{
    // Only the picture's animation advances here. The slide moves with the drawing, so its speed
    // depends on how often DrawSnapshot is called.
    m_Picture.m_Image.Tick();
    return S_OK;
}

HRESULT CSlidePanel::OnPenUp(int x, int y, const POINT*)
{
    if (!m_bVisible)
        return ERR_FAILED;
    // With the pixel test on, only a tap on a key-coloured pixel is reported; a tap on the visible
    // picture is accepted silently.
    if (m_bPixelTest && IsTransparentPixel(m_Picture.m_Image, x, y, m_Picture.m_crColorKey))
        Notify(MSG_BACKGROUND_TAP, (MSGPARAM)this, m_nID);
    return S_OK;
}

DWORD CSlidePanel::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    return Notify(msg, value, extra);
}
