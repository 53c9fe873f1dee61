// A slider: a track picture and a thumb of fixed size that selects an integer value in a range. The
// stylus drags the thumb or makes it jump; every change is reported as MSG_VALUE_CHANGED. It takes the
// scroll bar's set-up messages, so it can serve the scroll panel as a scroll control.
#pragma once

#include "controls/CDeletionWatch.h"
#include "controls/ScrollRecord.h"
#include "controls/vga/CThumbTrack.h"

// The pictures of a slider by resource id: the track and, per thumb state, an image, an alpha image and
// their animation.
struct SliderIdSet
{
    DWORD nTrackId;
    struct
    {
        DWORD nImageId;
        DWORD nAlphaId;
        AnimParams anim;
    } thumb[THUMB_STATES];
};

// The thumb drawn with rectangles when no thumb picture is loaded: 10 x 6 on a vertical slider.
constexpr LONG SLIDER_THUMB_LONG = 10;
constexpr LONG SLIDER_THUMB_SHORT = 6;

class CSlider : public CThumbTrack
{
public:
    CSlider();
    ~CSlider() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenMove(int x, int y, const POINT* pReceived) override;
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Pictures by resource id (0 = none) through the resource manager. Returns 0.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD trackId,
                                  DWORD thumbId0, DWORD thumbId1, DWORD thumbId2, const AnimParams* anim);
    // Ready sprites (null = none), shared. 0.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pTrack, const CSprite* pThumb0, const CSprite* pThumb1,
                                     const CSprite* pThumb2, const AnimParams* anim);
    // Pictures and their alpha pictures from a set of ids. Returns 0.
    virtual HRESULT CreateFromIdSet(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                    const SliderIdSet* pIds);

    // The range between a and b, whichever is smaller; the value goes to its start.
    void SetRange(int32_t a, int32_t b);
    // The value clamped into the range; nothing when it is the current one.
    void SetValue(int32_t value);
    int32_t GetValue() const;
    // The middle of the thumb in screen coordinates.
    POINT GetThumbCentre() const;

    // The value record, relative to the base: 0, the range length and the value.
    int32_t m_nLower;
    int32_t m_nUpper;
    int32_t m_nValue;
    int32_t m_nRange;
    int32_t m_nBase; // the public value is m_nValue + m_nBase
    float m_fScale;  // track pixels per value unit; 0 for an empty range
    LONG m_nThumbWidth;
    LONG m_nThumbHeight;
    BOOL m_bDefaultThumb; // no thumb picture: drawn with rectangles
    LONG m_nTrackLength;
    POINT m_ptThumb; // along the axis the thumb's start, across it its middle

private:
    // The steps after the pictures: thumb size, track, thumb state.
    void FinishCreate();
    void UpdateTrack();
    // The thumb's rectangle in the slider's coordinates.
    RECT ThumbRect() const;
    bool InThumb(int x, int y) const;
    bool IsTransparentThumbAt(int x, int y) const;
    // The relative value of a thumb start along the axis.
    int64_t ValueAt(int64_t start) const;
    // SetValue, and MSG_VALUE_CHANGED when the value changed.
    void MoveTo(int64_t relative);
    // A notification to the listener or the parent; false when the receiver deleted the slider.
    bool Send(DWORD msg, MSGPARAM value);

    CDeletionWatch* m_pWatch = nullptr;
};
