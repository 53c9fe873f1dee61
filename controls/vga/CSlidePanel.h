// A panel with a picture and child windows that slides between an open and a closed rectangle with an
// eased motion: each moving edge follows target + distance x (1 - sin t)^2 while t runs to a quarter
// turn. During a slide it shows a snapshot of itself, taken when it closes.
#pragma once

#include "controls/vga/ControlPictures.h"
#include "core/window/CWindow.h"

// Edges of the slide.
constexpr int SLIDE_LEFT = 0;
constexpr int SLIDE_TOP = 1;
constexpr int SLIDE_RIGHT = 2;
constexpr int SLIDE_BOTTOM = 3;
constexpr int SLIDE_EDGES = 4;

// AddItem's answer for a null window.
constexpr DWORD SLIDE_NO_ITEM = 512;

class CSlidePanel : public CWindow
{
public:
    CSlidePanel();
    ~CSlidePanel() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT Tick(DWORD flags) override;
    void DrawSnapshot(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    // Every message goes on to the parent unchanged.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // The picture by resource id (0 = none) through the resource manager; then the snapshot surface at
    // the panel's size, whose status is returned.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD pictureId);
    // A ready sprite (null = none), shared.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pPicture);

    // Appends an item (also a child; the panel owns it). SLIDE_NO_ITEM for null, 0 otherwise.
    DWORD AddItem(CWindow* pItem);
    CWindow* FindItem(DWORD id) const;
    int32_t GetItemCount() const { return m_Items.GetSize(); }
    // Removes and deletes the first item with the id; MR_NO_RECEIVER when there is none.
    DWORD RemoveItem(DWORD id);
    void RemoveAll();
    // Null when no picture is loaded.
    CSprite* GetPicture();

    // The two rectangles (in the parent's coordinates) and the speed: an edge of distance d takes
    // |d| / pixelsPerStep drawn frames, at least one. The anchors place the snapshot during a slide.
    void SetSlide(const RECT& open, const RECT& closed, int32_t pixelsPerStep, bool anchorVertical,
                  bool anchorHorizontal);
    // Only when open and not sliding: takes the snapshot, then slides (or jumps) to the closed rectangle.
    void Close(bool animate);
    // Only when closed and not sliding: slides (or jumps) to the open rectangle.
    void Open(bool animate);
    bool IsClosed() const { return m_bClosed; }
    bool IsSliding() const { return m_bSliding; }

    CDynArray<CWindow*> m_Items;
    CGameSurface m_Snapshot;
    RECT m_rcCurrent; // the rectangle of the slide in progress
    bool m_bClosed;
    RECT m_rcClosed;
    RECT m_rcOpen;
    bool m_bSliding;
    bool m_bEdgeMoves[SLIDE_EDGES];
    double m_dAngle[SLIDE_EDGES];
    double m_dStep[SLIDE_EDGES];
    int32_t m_nDistance[SLIDE_EDGES]; // closed edge - open edge
    bool m_bAnchorVertical;
    bool m_bAnchorHorizontal;
    CStateImages m_Picture;
    BOOL m_bPixelTest;

private:
    void CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    HRESULT CreateSnapshot();
    void StartSlide();
    // Moves the edges one frame towards the target; false when none moved.
    bool StepEdges();
};
