/*
 * Converts between scroll positions and the pixel place of a thumb on a track. SetScrollInfo sets
 * the range, the scale and the thumb's length, and the later conversions rely on them: Offset
 * turns a position into pixels, PlaceThumb keeps the result on the track, and PosOfThumb turns it
 * back. Messages and SetPos move the thumb silently, while stylus input goes through
 * TakeThumbPosition, which also tells the listener. A drag lasts from OnPenDown, which takes the
 * capture and notes the grab point, to OnPenUp.
 */
#include "controls/vga/CScrollBar.h"

#include "controls/ControlSprites.h"

#include <algorithm>
#include <cmath>

CScrollBar::CScrollBar() : m_Scroll{0, 0, 0, 0}, m_fScale(1.0f), m_rcThumb{0, 0, 0, 0} {}

// ---- Creation

void CScrollBar::CreateBar(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    CreateWindow(id, prc, pParent, style);
    m_rcThumb = RECT{0, 0, Width(), Height() / 2};
}

HRESULT CScrollBar::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD trackId,
                                  DWORD thumbId0, DWORD thumbId1, DWORD thumbId2, int32_t thumbSpeed)
{
    CreateBar(id, prc, pParent, style);
    HRESULT hr = S_OK;
    if (trackId != 0)
        hr = LoadPictureById(m_Track, trackId, 0, nullptr);
    const AnimParams loop = {0, 1, thumbSpeed, 0};
    const DWORD thumbIds[THUMB_STATES] = {thumbId0, thumbId1, thumbId2};
    for (int32_t state = 0; state < THUMB_STATES; ++state)
    {
        if (thumbIds[state] != 0)
            hr = LoadPictureById(m_Thumb[state], thumbIds[state], 0, &loop);
    }
    m_nThumbState = THUMB_NORMAL;
    return hr;
}

HRESULT CScrollBar::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pTrack, const CSprite* pThumb0, const CSprite* pThumb1,
                                     const CSprite* pThumb2)
{
    CreateBar(id, prc, pParent, style);
    SetPictureFromSprite(m_Track, pTrack, nullptr, nullptr);
    const CSprite* thumbs[THUMB_STATES] = {pThumb0, pThumb1, pThumb2};
    for (int32_t state = 0; state < THUMB_STATES; ++state)
        SetPictureFromSprite(m_Thumb[state], thumbs[state], nullptr, nullptr);
    m_nThumbState = THUMB_NORMAL;
    return S_OK;
}

// ---- Geometry

LONG CScrollBar::TrackLength() const
{
    return m_bVertical ? Height() : Width();
}

LONG CScrollBar::ThumbStart() const
{
    return m_bVertical ? m_rcThumb.top : m_rcThumb.left;
}

LONG CScrollBar::ThumbLength() const
{
    return m_bVertical ? m_rcThumb.bottom - m_rcThumb.top : m_rcThumb.right - m_rcThumb.left;
}

void CScrollBar::PlaceThumb(int64_t offset)
{
    // The length is read before the rectangle is rebuilt, so moving the thumb does not resize it.
    LONG length = ThumbLength();
    offset = std::min<int64_t>(offset, (int64_t)TrackLength() - length);
    // The lower limit is applied last, so a thumb as long as the track or longer starts at 0.
    LONG start = (LONG)std::max<int64_t>(offset, 0);
    if (m_bVertical)
        m_rcThumb = RECT{0, start, Width(), start + length};
    else
        m_rcThumb = RECT{start, 0, start + length, Height()};
}

int64_t CScrollBar::Offset(int32_t pos) const
{
    // The fraction of a pixel is dropped. At scale 0.25 with minimum 0, position 203 gives 50.75
    // and so pixel 50, which PosOfThumb reads back as 200.
    return (int64_t)((float)((int64_t)pos - m_Scroll.nMin) * m_fScale);
}

int32_t CScrollBar::PosOfThumb() const
{
    // The scale is never 0 or below (see SetScrollInfo).
    float units = std::floor((float)ThumbStart() / m_fScale);
    // The minimum is added in double and the sum clamped, so the cast stays within 32 bits.
    return (int32_t)std::clamp<double>((double)units + m_Scroll.nMin, INT32_MIN, INT32_MAX);
}

void CScrollBar::SetScrollInfo(const ScrollRecord& record)
{
    m_Scroll = record;
    int64_t length = TrackLength(), range = (int64_t)record.nMax - record.nMin;
    int64_t thumb = 0;
    // An empty or reversed range, or a bar without length, leaves an empty thumb at the start;
    // scale 1 keeps the division in PosOfThumb valid.
    if (range < 1 || length < 1)
    {
        m_fScale = 1.0f;
    }
    else if (length < range + SCROLL_THUMB_MIN)
    {
        // A bar shorter than the least thumb is all thumb; the scale stays above 0 all the same.
        thumb = std::min<int64_t>(SCROLL_THUMB_MIN, length);
        // A track of 110 with range 0 to 400 gets a thumb of 10, and the 100 pixels left over give
        // a scale of 0.25.
        m_fScale = (float)std::max<int64_t>(length - thumb, 1) / (float)range;
    }
    else
    {
        m_fScale = 1.0f;
        // One pixel stands for one unit here: a track of 200 with range 0 to 150 gets a thumb of
        // 50 and 150 pixels of travel.
        thumb = length - range;
    }
    if (m_bVertical)
        m_rcThumb = RECT{0, 0, Width(), (LONG)thumb};
    else
        m_rcThumb = RECT{0, 0, (LONG)thumb, Height()};
    if (thumb > 0)
        PlaceThumb(Offset(record.nPos));
}

void CScrollBar::SetPos(int32_t pos)
{
    if (pos == m_Scroll.nPos)
        return;
    PlaceThumb(Offset(pos));
    // What is stored is the position the thumb's pixel stands for, which can be lower than the one
    // asked for. SetScrollInfo, in contrast, keeps the record's position as given.
    m_Scroll.nPos = PosOfThumb();
}

// ---- Drawing and ticking

void CScrollBar::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible || m_nThumbState == THUMB_NONE)
        return;
    // This test comes before DrawTrack, so the style hides the track together with the empty
    // thumb.
    if ((m_nStyle & SBS_HIDE_EMPTY) &&
        (m_rcThumb.left >= m_rcThumb.right || m_rcThumb.top >= m_rcThumb.bottom))
        return;
    POINT origin = DrawTrack(pSurface, x, y);
    const CStateImages& thumb = m_Thumb[m_nThumbState];
    if (!thumb.m_bLoaded)
        return;
    RECT rc = {origin.x + m_rcThumb.left, origin.y + m_rcThumb.top, origin.x + m_rcThumb.right,
               origin.y + m_rcThumb.bottom};
    KitEffect effect = {0, (LONG)m_nOpacity, 0, {0, 0}};
    DWORD flags = (m_bColorKeyed ? KIT_BLT_KEYSRC : 0) | (m_nOpacity != 0 ? KIT_BLT_OPACITY : 0);
    thumb.m_Image.DrawStretched(pSurface, -1, &rc, nullptr, flags, m_nOpacity != 0 ? &effect : nullptr);
}

// ---- Input

bool CScrollBar::InThumb(int x, int y) const
{
    return x >= m_rcThumb.left && x <= m_rcThumb.right && y >= m_rcThumb.top && y <= m_rcThumb.bottom;
}

bool CScrollBar::IsTransparentThumbAt(int x, int y) const
{
    // The thumb's picture is read at the bar's coordinates, however far the drawing stretches it.
    const CStateImages& thumb = m_Thumb[m_nThumbState];
    return thumb.m_bLoaded && IsTransparentPixel(thumb.m_Image, x, y, thumb.m_crColorKey);
}

void CScrollBar::TakeThumbPosition()
{
    int32_t pos = PosOfThumb();
    // Dragging on against an end of the track leaves the thumb where it is, so no further notices
    // are sent.
    if (pos == m_Scroll.nPos)
        return;
    // Stored before the notice, so a listener that reads the record sees the new position.
    m_Scroll.nPos = pos;
    NotifyListener(MSG_SCROLL_CHANGED, (MSGPARAM)(intptr_t)pos, m_nID);
}

HRESULT CScrollBar::OnPenDown(int x, int y, const POINT*)
{
    if (!TakesStylus())
        return ERR_FAILED;
    if (InThumb(x, y))
    {
        if (m_bPixelTest && IsTransparentThumbAt(x, y))
            return S_OK;
        SetCapture(this);
        SetThumbState(THUMB_PRESSED);
        // The grab point is the stylus's distance from the thumb's corner, which OnPenMove
        // subtracts to keep the thumb from jumping. Grabbed at 53 with its start at 50, it holds
        // 3, and a move to 73 puts the start at 70.
        m_ptGrab = POINT{x - m_rcThumb.left, y - m_rcThumb.top};
        return S_OK;
    }
    SetCapture(this);
    SetThumbState(THUMB_PRESSED);
    PlaceThumb(m_bVertical ? y : x);
    // Measured after PlaceThumb, because the thumb may have been held back at the end. With a
    // track of 110 and a thumb of 10, a press at 105 puts the start at 100 and the grab at 5.
    m_ptGrab = POINT{x - m_rcThumb.left, y - m_rcThumb.top};
    TakeThumbPosition();
    return S_OK;
}

HRESULT CScrollBar::OnPenMove(int x, int y, const POINT*)
{
    if (!TakesStylus())
        return ERR_FAILED;
    if (!IsDragging())
        return S_OK;
    PlaceThumb(m_bVertical ? (int64_t)y - m_ptGrab.y : (int64_t)x - m_ptGrab.x);
    TakeThumbPosition();
    return S_OK;
}

HRESULT CScrollBar::OnPenUp(int, int, const POINT*)
{
    // The capture goes first: a bar hidden while dragged must not keep the stylus.
    ReleaseStylus();
    if (!TakesStylus())
        return ERR_FAILED;
    SetThumbState(THUMB_NORMAL);
    return S_OK;
}

HRESULT CScrollBar::OnPenDblClick(int x, int y, const POINT* pReceived)
{
    return OnPenUp(x, y, pReceived);
}

// ---- Messages

DWORD CScrollBar::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (msg == MSG_SET_POS)
    {
        SetPos((int32_t)(intptr_t)value);
        return MR_HANDLED;
    }
    if (msg == MSG_SET_SCROLLINFO && value != 0)
    {
        // The record is copied, so the sender's need only last for the call. A null address goes
        // on to the base class instead.
        SetScrollInfo(*reinterpret_cast<const ScrollRecord*>(value));
        return MR_HANDLED;
    }
    return CThumbTrack::OnMessage(msg, value, extra);
}
