// What the scroll bar and the slider share: a window with a track picture and a thumb in one of three
// states, each with its own picture, laid out along a vertical or a horizontal axis.
#pragma once

#include "controls/vga/ControlPictures.h"
#include "core/window/CWindow.h"

// Styles beside the WND_* bits.
constexpr DWORD SBS_PIXEL_TEST = 0x100; // presses on key-coloured pixels of the thumb are ignored
constexpr DWORD SBS_VERTICAL = 0x1000;  // wins over SBS_HORIZONTAL; also the default
constexpr DWORD SBS_HORIZONTAL = 0x2000;

// Thumb states.
constexpr int32_t THUMB_NONE = -1; // before creation: nothing is drawn
constexpr int32_t THUMB_DISABLED = 0;
constexpr int32_t THUMB_NORMAL = 1;
constexpr int32_t THUMB_PRESSED = 2;
constexpr int32_t THUMB_STATES = 3;

class CThumbTrack : public CWindow
{
public:
    CThumbTrack();
    ~CThumbTrack() override;

    HRESULT Tick(DWORD flags) override;
    void DrawSnapshot(CGameSurface* pSurface, int x, int y, DWORD user) override;
    void OnKeyDown(int key, DWORD vk) override;
    void OnKeyUp(int key, DWORD vk) override;
    void OnCaptureLost(CWindow* pNewCapture) override;
    // The pictures loaded by id are dropped and loaded again with the surfaces; every message then goes
    // on to the parent unchanged.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // A disabled thumb stays so; a state of 3 or more is taken as 0. With restart the state's pictures
    // play from their first frame.
    void SetThumbState(int32_t state, BOOL restart = TRUE);
    // The same, also from the disabled state.
    void ForceThumbState(int32_t state, BOOL restart = TRUE);
    // Null when not loaded.
    CSprite* GetThumbSprite(int32_t state);
    CSprite* GetTrackSprite();
    // Null for a state out of range.
    CStateImages* GetThumbImages(int32_t state);

    BOOL m_bVertical;
    POINT m_ptGrab; // the pen's offset from the thumb while dragging
    CStateImages m_Thumb[THUMB_STATES];
    int32_t m_nThumbState;
    CStateImages m_Track;
    BOOL m_bPixelTest;

protected:
    // The window, its axis and its pixel test from the style.
    void CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    // Whether the stylus reaches the thumb: visible and not disabled.
    bool TakesStylus() const { return m_bVisible && m_nThumbState > THUMB_DISABLED; }
    // Whether a drag is under way: pressed, holding the capture.
    bool IsDragging() const { return m_nThumbState == THUMB_PRESSED && g_pCaptureWindow == this; }
    // Gives the stylus back when holding it.
    void ReleaseStylus();
    // Draws the track at the visible origin, which it returns.
    POINT DrawTrack(CGameSurface* pSurface, int x, int y);
};
