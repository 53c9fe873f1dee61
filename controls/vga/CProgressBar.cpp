/*
 * Keeps a position within a range and paints it as a bar over a stored background. CreateCanvas
 * has to come before Setup, which copies the background into the canvas and derives the frame and
 * bar rectangles that Draw uses. SetPos and StepIt change only the position; nothing shows until
 * the next Draw.
 */
#include "controls/vga/CProgressBar.h"

#include <algorithm>

namespace
{
constexpr COLORREF FRAME_FILL = 0x00FFC8C8;
constexpr COLORREF FRAME_LINE = 0x00FFFFFF;
constexpr COLORREF BAR_FILL = 0x006A240A;
constexpr COLORREF BLOCK_LINE = 0x00924C32;
constexpr LONG BLOCK_PITCH = 10;
constexpr LONG BLOCK_WIDTH = 8;
constexpr LONG DEFAULT_WIDTH = 100;
constexpr LONG DEFAULT_HEIGHT = 20;
constexpr LONG BAR_INSET = 2;
} // namespace

CProgressBar::CProgressBar()
    : m_nFlags(0), m_nMin(0), m_nMax(100), m_nPos(-1), m_nStep(10), m_rcFrame{}, m_rcBar{}
{
}

CProgressBar::~CProgressBar() = default;

HRESULT CProgressBar::CreateCanvas(LONG width, LONG height)
{
    return m_Canvas.CreateSurface(0, width, height);
}

HRESULT CProgressBar::Setup(const CKitSurface* pBackground, const RECT* prcFrame, int32_t flags, int32_t min,
                            int32_t max, int32_t step)
{
    HRESULT hr = m_Canvas.Blt(0, 0, pBackground, nullptr, 0, nullptr);
    m_nFlags = flags;
    m_nMin = min;
    m_nMax = max;
    m_nStep = step;
    m_nPos = min;
    if (prcFrame != nullptr)
    {
        m_rcFrame = *prcFrame;
    }
    else
    {
        // On a 200 x 60 canvas this gives left 50 and top 20, so the frame is (50, 20, 150, 40)
        // and the bar inside it (52, 22, 148, 38).
        LONG left = m_Canvas.GetWidth() / 2 - DEFAULT_WIDTH / 2,
             top = m_Canvas.GetHeight() / 2 - DEFAULT_HEIGHT / 2;
        m_rcFrame = RECT{left, top, left + DEFAULT_WIDTH, top + DEFAULT_HEIGHT};
    }
    m_rcBar = RECT{m_rcFrame.left + BAR_INSET, m_rcFrame.top + BAR_INSET, m_rcFrame.right - BAR_INSET,
                   m_rcFrame.bottom - BAR_INSET};
    return hr;
}

int32_t CProgressBar::SetPos(int32_t pos)
{
    int32_t old = m_nPos;
    m_nPos = pos < m_nMin ? m_nMin : pos > m_nMax ? m_nMax : pos;
    return old;
}

int32_t CProgressBar::SetStep(int32_t step)
{
    int32_t old = m_nStep;
    m_nStep = step;
    return old;
}

void CProgressBar::StepIt()
{
    // The sum is made in 64 bits and clamped before the cast, so a large step cannot wrap round;
    // SetPos then applies the range.
    int64_t next = (int64_t)m_nPos + m_nStep;
    SetPos((int32_t)std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
}

void CProgressBar::Reset()
{
    m_nMin = 0;
    m_nMax = 100;
    // Set directly, because SetPos would raise -1 to the minimum.
    m_nPos = -1;
    m_nStep = 10;
}

void CProgressBar::Draw(CKitSurface* pTarget)
{
    if (pTarget == nullptr)
        return;
    pTarget->Blt(0, 0, &m_Canvas, nullptr, 0, nullptr);
    if (m_nPos < 0)
        return;
    pTarget->FillRect(&m_rcFrame, FRAME_FILL);
    pTarget->DrawRect(&m_rcFrame, FRAME_LINE);
    if (m_nPos == 0)
        return;
    int64_t range = (int64_t)m_nMax - m_nMin;
    int64_t barWidth = (int64_t)m_rcBar.right - m_rcBar.left;
    // With range 0 to 100, position 50 and a bar 96 wide, 48 pixels are filled. A range below 1
    // fills nothing, which also avoids dividing by zero.
    int64_t filled = range < 1 ? 0 : ((int64_t)m_nPos - m_nMin) * barWidth / range;
    int64_t end = m_rcBar.left + filled;
    if (m_nFlags & PB_CONTINUOUS)
    {
        RECT rc = {m_rcBar.left, m_rcBar.top, (LONG)end, m_rcBar.bottom};
        pTarget->FillRect(&rc, BAR_FILL);
        return;
    }
    // A block is drawn whole once its left edge lies before the end: 48 filled pixels give five
    // blocks, at 0, 10, 20, 30 and 40. At 96 the tenth starts at 90 and is cut to 6 pixels by the
    // bar's right edge.
    for (int64_t left = m_rcBar.left; left < end; left += BLOCK_PITCH)
    {
        RECT block = {(LONG)left, m_rcBar.top, (LONG)std::min<int64_t>(left + BLOCK_WIDTH, m_rcBar.right),
                      m_rcBar.bottom};
        pTarget->FillRect(&block, BAR_FILL);
        pTarget->DrawRect(&block, BLOCK_LINE);
    }
}
