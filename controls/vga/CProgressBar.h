// A framed progress bar, continuous or in blocks, drawn over a copy of a background picture. Not a
// window: it draws into the surface it is given when asked.
#pragma once

#include "core/graphics/CGameSurface.h"

// m_nFlags: a continuous bar instead of blocks.
constexpr int32_t PB_CONTINUOUS = 0x4;

class CProgressBar
{
public:
    CProgressBar();
    virtual ~CProgressBar();

    // The canvas that holds the copy of the background.
    HRESULT CreateCanvas(LONG width, LONG height);
    // Copies the background into the canvas and sets the bar up; a null rectangle is a frame of 100 x 20
    // in the middle of the canvas. The position starts at min. The copy's status.
    HRESULT Setup(const CKitSurface* pBackground, const RECT* prcFrame, int32_t flags, int32_t min,
                  int32_t max, int32_t step);
    // The position clamped to [min, max]; the old position.
    int32_t SetPos(int32_t pos);
    int32_t GetPos() const { return m_nPos; }
    // The old step.
    int32_t SetStep(int32_t step);
    void StepIt();
    // Range 0 to 100, no position, step 10.
    void Reset();
    // The background, then (from position 0 on) the frame and (above 0) the bar, at (0, 0) of the target.
    void Draw(CKitSurface* pTarget);

    CGameSurface m_Canvas;
    int32_t m_nFlags;
    int32_t m_nMin;
    int32_t m_nMax;
    int32_t m_nPos; // below 0: only the background is drawn
    int32_t m_nStep;
    RECT m_rcFrame;
    RECT m_rcBar; // the frame less 2 pixels on every side
};
