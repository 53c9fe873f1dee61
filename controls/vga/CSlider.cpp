/*
 * Turns stylus positions and set-up messages into an integer and keeps the thumb at the matching
 * pixel. Values are held relative to m_nBase, so 0 is the start of the range, and m_fScale
 * converts between value units and track pixels. Pen input goes through ValueAt to MoveTo, which
 * calls SetValue and reports a change, while values set by message take effect without a report. A
 * create call has to come first, because it sizes the thumb and the track and gives the thumb its
 * first drawable state.
 */
#include "controls/vga/CSlider.h"

#include "controls/ControlSprites.h"

#include <algorithm>
#include <cmath>

namespace
{
// The default thumb's fill, outer and inner outline per thumb state.
const COLORREF kThumbColors[THUMB_STATES][3] = {
    {0x005A5A5A, 0x00808080, 0x006C6C6C},
    {0x005A6266, 0x00FFFFFF, 0x00DCDCDC},
    {0x00C8D0D4, 0x00000000, 0x00646464},
};

int32_t ClampToInt(int64_t v)
{
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}
} // namespace

CSlider::CSlider()
    : m_nLower(0), m_nUpper(0), m_nValue(0), m_nRange(0), m_nBase(0), m_fScale(0.0f),
      m_nThumbWidth(SLIDER_THUMB_LONG), m_nThumbHeight(SLIDER_THUMB_SHORT), m_bDefaultThumb(TRUE),
      m_nTrackLength(0), m_ptThumb{0, 0}
{
}

CSlider::~CSlider()
{
    // A Send still running further up the stack learns from this that the slider is gone and must
    // not be used.
    CDeletionWatch::MarkDeleted(m_pWatch);
}

bool CSlider::Send(DWORD msg, MSGPARAM value)
{
    return NotifyWatched(*this, m_pWatch, msg, value);
}

// ---- Creation

void CSlider::FinishCreate()
{
    m_bDefaultThumb = TRUE;
    m_nThumbWidth = m_nThumbHeight = 0;
    // The thumb gets the largest width and the largest height among the loaded pictures: 10 x 6
    // and 8 x 9 give 10 x 9. One size for all states keeps the track length independent of the
    // state.
    for (const CStateImages& thumb : m_Thumb)
    {
        if (!thumb.m_bLoaded)
            continue;
        SIZE size = thumb.m_Image.GetSize();
        m_nThumbWidth = std::max<LONG>(m_nThumbWidth, size.cx);
        m_nThumbHeight = std::max<LONG>(m_nThumbHeight, size.cy);
        m_bDefaultThumb = FALSE;
    }
    if (m_bDefaultThumb)
    {
        m_nThumbWidth = m_bVertical ? SLIDER_THUMB_LONG : SLIDER_THUMB_SHORT;
        m_nThumbHeight = m_bVertical ? SLIDER_THUMB_SHORT : SLIDER_THUMB_LONG;
    }
    // Needs the thumb size from above, since the track length is what the thumb leaves free.
    UpdateTrack();
    LONG across = (m_bVertical ? Width() : Height()) / 2;
    m_ptThumb = m_bVertical ? POINT{across, 0} : POINT{0, across};
    SetThumbState(THUMB_NORMAL, TRUE);
}

HRESULT CSlider::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD trackId,
                               DWORD thumbId0, DWORD thumbId1, DWORD thumbId2, const AnimParams* anim)
{
    CreateWindow(id, prc, pParent, style);
    LoadPictureById(m_Track, trackId, 0, nullptr);
    const DWORD ids[THUMB_STATES] = {thumbId0, thumbId1, thumbId2};
    for (int32_t state = 0; state < THUMB_STATES; ++state)
        LoadPictureById(m_Thumb[state], ids[state], 0, anim);
    FinishCreate();
    return S_OK;
}

HRESULT CSlider::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                  const CSprite* pTrack, const CSprite* pThumb0, const CSprite* pThumb1,
                                  const CSprite* pThumb2, const AnimParams* anim)
{
    CreateWindow(id, prc, pParent, style);
    HRESULT hr = SetPictureFromSprite(m_Track, pTrack, nullptr, nullptr);
    const CSprite* thumbs[THUMB_STATES] = {pThumb0, pThumb1, pThumb2};
    for (int32_t state = 0; state < THUMB_STATES; ++state)
        SetPictureFromSprite(m_Thumb[state], thumbs[state], nullptr, anim);
    FinishCreate();
    return hr;
}

HRESULT CSlider::CreateFromIdSet(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                 const SliderIdSet* pIds)
{
    CreateWindow(id, prc, pParent, style);
    if (pIds != nullptr)
    {
        LoadPictureById(m_Track, pIds->nTrackId, 0, nullptr);
        for (int32_t state = 0; state < THUMB_STATES; ++state)
            LoadPictureById(m_Thumb[state], pIds->thumb[state].nImageId, pIds->thumb[state].nAlphaId,
                            &pIds->thumb[state].anim);
    }
    FinishCreate();
    return S_OK;
}

// ---- Range and value

void CSlider::UpdateTrack()
{
    // A vertical slider 106 high with the default thumb has 106 - 6 = 100 pixels of travel; over a
    // range of 50 that makes m_fScale 2.0.
    LONG along = m_bVertical ? Height() - m_nThumbHeight : Width() - m_nThumbWidth;
    m_nTrackLength = along < 0 ? 1 : along;
    // An empty range has no scale: every pixel of the track stands for its one value.
    m_fScale = m_nRange > 0 ? (float)m_nTrackLength / (float)m_nRange : 0.0f;
}

void CSlider::SetRange(int32_t a, int32_t b)
{
    int32_t lower = std::min(a, b), upper = std::max(a, b);
    m_nBase = lower;
    // The span can exceed 32 bits: from -2000000000 to 2000000000 it is 4000000000, which is cut
    // to 2147483647, so the highest value that can be selected is then 147483647.
    m_nRange = ClampToInt((int64_t)upper - lower);
    m_nLower = 0;
    m_nUpper = m_nRange;
    m_nValue = 0;
    UpdateTrack();
    (m_bVertical ? m_ptThumb.y : m_ptThumb.x) = 0;
}

void CSlider::SetValue(int32_t value)
{
    int64_t relative = (int64_t)value - m_nBase;
    if (relative == m_nValue)
        return;
    m_nValue = (int32_t)std::clamp<int64_t>(relative, 0, m_nRange);
    LONG along = (LONG)((float)m_nValue * m_fScale);
    LONG across = (m_bVertical ? Width() : Height()) / 2;
    m_ptThumb = m_bVertical ? POINT{across, along} : POINT{along, across};
}

int32_t CSlider::GetValue() const
{
    return ClampToInt((int64_t)m_nValue + m_nBase);
}

int64_t CSlider::ValueAt(int64_t start) const
{
    if (m_fScale <= 0.0f)
        return 0;
    // With a scale of 2.0 a start of 31 gives 15.5, cut to 15, and SetValue then puts the thumb at
    // pixel 30. The clamp comes before the cast because a tiny scale can push the quotient far
    // past 32 bits.
    return (int64_t)std::trunc(std::clamp<double>((float)start / m_fScale, INT32_MIN, INT32_MAX));
}

void CSlider::MoveTo(int64_t relative)
{
    int32_t old = GetValue();
    // SetValue does the clamping into the range: with base 10 and range 50, a relative 70 becomes
    // 80 and ends as 60. Comparing the value before and after keeps a pen held beyond the end of
    // the track from sending the same value repeatedly.
    SetValue(ClampToInt(relative + m_nBase));
    if (GetValue() != old)
        Send(MSG_VALUE_CHANGED, (MSGPARAM)(intptr_t)GetValue());
}

// ---- Thumb

RECT CSlider::ThumbRect() const
{
    if (m_bVertical)
    {
        LONG left = m_ptThumb.x - m_nThumbWidth / 2;
        return RECT{left, m_ptThumb.y, left + m_nThumbWidth, m_ptThumb.y + m_nThumbHeight};
    }
    LONG top = m_ptThumb.y - m_nThumbHeight / 2;
    return RECT{m_ptThumb.x, top, m_ptThumb.x + m_nThumbWidth, top + m_nThumbHeight};
}

POINT CSlider::GetThumbCentre() const
{
    RECT rc = ThumbRect();
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    PointToScreen(&pt);
    return pt;
}

bool CSlider::InThumb(int x, int y) const
{
    RECT rc = ThumbRect();
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

bool CSlider::IsTransparentThumbAt(int x, int y) const
{
    if (!m_bPixelTest || m_nThumbState < 0)
        return false;
    const CStateImages& thumb = m_Thumb[m_nThumbState];
    RECT rc = ThumbRect();
    return thumb.m_bLoaded && IsTransparentPixel(thumb.m_Image, x - rc.left, y - rc.top, thumb.m_crColorKey);
}

// ---- Drawing and ticking

void CSlider::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible || m_nThumbState == THUMB_NONE)
        return;
    POINT origin = DrawTrack(pSurface, x, y);
    RECT rc = ThumbRect();
    rc = RECT{rc.left + origin.x, rc.top + origin.y, rc.right + origin.x, rc.bottom + origin.y};
    const CStateImages& thumb = m_Thumb[m_nThumbState];
    if (thumb.m_bLoaded)
    {
        thumb.Draw(pSurface, rc.left, rc.top, nullptr, m_bColorKeyed, m_nOpacity);
        return;
    }
    // Reached with m_bDefaultThumb off when only other states have a picture; the thumb is then
    // left undrawn instead of mixing rectangles with pictures.
    if (!m_bDefaultThumb)
        return;
    const COLORREF* colors = kThumbColors[m_nThumbState];
    pSurface->FillRect(&rc, colors[0]);
    pSurface->DrawRect(&rc, colors[1]);
    rc = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    pSurface->DrawRect(&rc, colors[2]);
}

// ---- Input

HRESULT CSlider::OnPenDown(int x, int y, const POINT*)
{
    if (!TakesStylus())
        return ERR_FAILED;
    if (InThumb(x, y))
    {
        // A press on a see-through pixel is swallowed: it starts no drag and makes no jump.
        if (IsTransparentThumbAt(x, y))
            return S_OK;
        SetCapture(this);
        SetThumbState(THUMB_PRESSED, TRUE);
        // Keeps the thumb from jumping to the pen: a thumb at 30 pressed at 33 gives 3, so a move
        // to 45 asks for start 42. It is stored before Send, whose receiver may delete the slider.
        m_ptGrab = POINT{x - m_ptThumb.x, y - m_ptThumb.y};
        Send(MSG_PRESSED, (MSGPARAM)this);
        return S_OK;
    }
    // Beside the thumb: the value jumps to the point.
    int64_t along = m_bVertical ? (int64_t)y - m_nThumbWidth / 2 : (int64_t)x - m_nThumbHeight / 2;
    MoveTo(ValueAt(along));
    return S_OK;
}

HRESULT CSlider::OnPenMove(int x, int y, const POINT*)
{
    if (!TakesStylus())
        return ERR_FAILED;
    if (!IsDragging())
        return S_OK;
    MoveTo(ValueAt(m_bVertical ? (int64_t)y - m_ptGrab.y : (int64_t)x - m_ptGrab.x));
    return S_OK;
}

HRESULT CSlider::OnPenUp(int, int, const POINT*)
{
    // The capture goes first: a slider hidden while pressed must not keep the stylus.
    ReleaseStylus();
    if (!TakesStylus())
        return ERR_FAILED;
    SetThumbState(THUMB_NORMAL, TRUE);
    // After a false answer the slider no longer exists, so the click is dropped and no member is
    // touched.
    if (Send(MSG_RELEASED, (MSGPARAM)this))
        Send(MSG_CLICKED, (MSGPARAM)this);
    return S_OK;
}

HRESULT CSlider::OnPenDblClick(int x, int y, const POINT*)
{
    ReleaseStylus();
    if (!TakesStylus())
        return ERR_FAILED;
    SetThumbState(THUMB_NORMAL, TRUE);
    // Unlike OnPenUp, this reports a click only for a point on the thumb, and sends no
    // MSG_RELEASED.
    if (InThumb(x, y) && !IsTransparentThumbAt(x, y))
        Send(MSG_CLICKED, (MSGPARAM)this);
    return S_OK;
}

// ---- Messages

DWORD CSlider::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    int32_t v = (int32_t)(intptr_t)value;
    switch (msg)
    {
    case MSG_SET_POS:
        SetValue(v);
        return MR_HANDLED;
    case MSG_SET_MIN:
        // The other end stays where it is, in the slider's public values.
        SetRange(v, ClampToInt((int64_t)m_nBase + m_nRange));
        return MR_HANDLED;
    case MSG_SET_MAX:
        // SetRange sorts its ends, so a maximum below the base becomes the new base: base 10 with
        // v = 4 gives 4 to 10. The value returns to the start of the range.
        SetRange(m_nBase, v);
        return MR_HANDLED;
    case MSG_SET_SCROLLINFO:
        if (value == 0)
            break;
        {
            const ScrollRecord& record = *reinterpret_cast<const ScrollRecord*>(value);
            // The range goes first: SetRange resets the value, and SetValue clamps against the new
            // limits.
            SetRange(record.nMin, record.nMax);
            SetValue(record.nPos);
        }
        return MR_HANDLED;
    default:
        break;
    }
    return CThumbTrack::OnMessage(msg, value, extra);
}
