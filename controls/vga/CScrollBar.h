// A scroll bar: a track picture and a draggable thumb over a scroll record {min, max, page, pos}. The
// position chosen with the stylus is reported as MSG_SCROLL_CHANGED; the scroll panel drives it with
// MSG_SET_SCROLLINFO and MSG_SET_POS.
#pragma once

#include "controls/ScrollRecord.h"
#include "controls/vga/CThumbTrack.h"

// Style beside those of CThumbTrack: nothing is drawn while the thumb is empty.
constexpr DWORD SBS_HIDE_EMPTY = 0x4000;

// The length of the thumb when the range does not fit the track pixel for pixel.
constexpr LONG SCROLL_THUMB_MIN = 10;

class CScrollBar : public CThumbTrack
{
public:
    CScrollBar();

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenMove(int x, int y, const POINT* pReceived) override;
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Pictures by resource id (0 = none) through the resource manager; the thumbs loop at the speed. The
    // status of the last picture loaded.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD trackId,
                                  DWORD thumbId0, DWORD thumbId1, DWORD thumbId2, int32_t thumbSpeed);
    // Ready sprites (null = none), shared.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pTrack, const CSprite* pThumb0, const CSprite* pThumb1,
                                     const CSprite* pThumb2);

    // Takes the record and sizes and places the thumb for it.
    void SetScrollInfo(const ScrollRecord& record);
    // Moves the thumb to a position, kept on the track; no notification.
    void SetPos(int32_t pos);

    ScrollRecord m_Scroll;
    float m_fScale; // thumb pixels per scroll unit
    RECT m_rcThumb; // relative to the bar

private:
    // The window, with the thumb on the upper (or left) half.
    void CreateBar(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    LONG TrackLength() const;
    LONG ThumbStart() const;
    LONG ThumbLength() const;
    // Puts the thumb's start at the offset along the axis, kept on the track.
    void PlaceThumb(int64_t offset);
    // The thumb's start for a position.
    int64_t Offset(int32_t pos) const;
    // The position the thumb's place stands for.
    int32_t PosOfThumb() const;
    bool InThumb(int x, int y) const;
    // Whether the thumb picture's pixel at the point, in the bar's coordinates, is key-coloured.
    bool IsTransparentThumbAt(int x, int y) const;
    // Sets the position from the thumb's place and reports a change.
    void TakeThumbPosition();
};
