// Base class of every window: the window tree, its geometry, the drawing walk, ticking, input routing
// and the messages windows send one another.
#pragma once

#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "core/graphics/CGameSurface.h"
#include "platform/Types.h"
#include "platform/kit/KitTypes.h"

#include <cstdint>

// Window styles (bits of m_nStyle). 0x10 and 0x100 to 0x4000 belong to derived controls.
constexpr DWORD WND_OWNSURFACE = 0x1;    // draws into a surface of its own, composited with the colour key
constexpr DWORD WND_COLORKEY = 0x2;      // sets m_bColorKeyed
constexpr DWORD WND_NOPEN = 0x4;         // starts disabled: no stylus input
constexpr DWORD WND_TOPMOST_FIRST = 0x8; // stylus hit tests walk the children from last to first
constexpr DWORD WND_OVERLAY = 0x20;      // DrawOverlay runs after the children

// Logical keys.
constexpr int KEY_NONE = 0;
constexpr int KEY_LEFT = 1;
constexpr int KEY_UP = 2;
constexpr int KEY_RIGHT = 3;
constexpr int KEY_DOWN = 4;
constexpr int KEY_START = 5;
constexpr int KEY_A = 6;
constexpr int KEY_B = 7;
constexpr int KEY_C = 8;

// Results of OnMessage and of the sending operations.
constexpr DWORD MR_HANDLED = 0;
constexpr DWORD MR_UNHANDLED = 2;
constexpr DWORD MR_SKIP_CHILDREN = 4;
constexpr DWORD MR_NO_RECEIVER = 256;

// Messages and notifications. Value and extra are pointer-sized: several carry a window or a record.
constexpr DWORD MSG_RELEASE_SURFACES = 21;
constexpr DWORD MSG_RESTORE_SURFACES = 22;
constexpr DWORD MSG_SET_VISIBLE = 24;
constexpr DWORD MSG_SET_POS = 25;
constexpr DWORD MSG_CLICKED = 32;
constexpr DWORD MSG_PRESSED = 33;
constexpr DWORD MSG_RELEASED = 34;
constexpr DWORD MSG_ANIM_DONE = 35;
constexpr DWORD MSG_BACKGROUND_TAP = 48;
constexpr DWORD MSG_VALUE_CHANGED = 64;
constexpr DWORD MSG_SET_MIN = 65;
constexpr DWORD MSG_SET_MAX = 66;
constexpr DWORD MSG_SCROLL_CHANGED = 80;
constexpr DWORD MSG_SET_SCROLLINFO = 81;
constexpr DWORD MSG_EDIT_KEY = 96;
constexpr DWORD MSG_EDIT_CHANGED = 97;
constexpr DWORD MSG_LINK = 112;
constexpr DWORD MSG_BOX_RESULT = 0x2000010;

// A message value or extra: wide enough for a window or record address.
typedef uintptr_t MSGPARAM;

class CWindow
{
public:
    CWindow();
    CWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    virtual ~CWindow();

    // Puts the window into the tree (a window without a parent becomes the root). Set m_nZOrder first.
    // A null rectangle keeps the current one.
    virtual HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    // x, y: the parent's origin on the surface; content goes to x + left, y + top.
    virtual void Draw(CGameSurface* pSurface, int x, int y, DWORD user);
    virtual void DrawOverlay(CGameSurface* pSurface, int x, int y, DWORD user);
    virtual HRESULT Tick(DWORD flags);
    virtual void DrawSnapshot(CGameSurface* pSurface, int x, int y, DWORD user);
    virtual void DrawSnapshotOverlay(CGameSurface* pSurface, int x, int y, DWORD user);
    virtual void OnKeyDown(int key, DWORD vk);
    virtual void OnKeyUp(int key, DWORD vk);
    virtual void OnChar(WCHAR ch, DWORD keyData);
    virtual void OnKillFocus(CWindow* pNewFocus);
    // Stylus handlers: x, y relative to the window; 0 when handled, ERR_FAILED when not.
    virtual HRESULT OnPenDown(int x, int y, const POINT* pReceived);
    virtual HRESULT OnPenUp(int x, int y, const POINT* pReceived);
    virtual HRESULT OnPenDblClick(int x, int y, const POINT* pReceived);
    virtual HRESULT OnPenMove(int x, int y, const POINT* pReceived);
    virtual HRESULT OnPenExtra(int x, int y, const POINT* pReceived, DWORD extra1, DWORD extra2);
    virtual void OnCaptureLost(CWindow* pNewCapture);
    virtual void OnMove(const RECT& rcOld);
    virtual DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra);

    // Tree.
    void AddChild(CWindow* pChild);
    void RemoveChild(CWindow* pChild);
    void SortChildren();

    // Geometry.
    void SetRect(const RECT* prc);
    void SetRectXYWH(int x, int y, int width, int height);
    void MoveTo(int x, int y);
    void MoveBy(int dx, int dy);
    void RectToScreen(RECT* prc) const;
    void PointToScreen(POINT* ppt) const;
    void PointToClient(POINT* ppt) const;
    void RectToClient(RECT* prc) const;
    BOOL HitTest(POINT pt) const;
    int Width() const { return m_rcWindow.right - m_rcWindow.left; }
    int Height() const { return m_rcWindow.bottom - m_rcWindow.top; }

    // Drawing walk; x, y is the parent's origin on the surface, the clip is in the parent's coordinates.
    HRESULT DrawTree(CGameSurface* pSurface, int x, int y, const RECT& rcClip, DWORD user);
    HRESULT RenderTree(CGameSurface* pSurface, int x, int y, const RECT& rcClip, DWORD user);

    // Ticking and input routing; called on the current screen.
    HRESULT TickTree(DWORD flags);
    HRESULT DispatchKeyDown(DWORD vk, const KitKeyList* pKeys);
    HRESULT DispatchKeyUp(DWORD vk, const KitKeyList* pKeys);
    HRESULT DispatchChar(WCHAR ch, DWORD keyData);
    // x, y in screen coordinates.
    HRESULT DispatchPenDown(int x, int y, const POINT* pReceived);
    HRESULT DispatchPenUp(int x, int y, const POINT* pReceived);
    HRESULT DispatchPenDblClick(int x, int y, const POINT* pReceived);
    HRESULT DispatchPenMove(int x, int y, const POINT* pReceived);
    HRESULT DispatchPenExtra(int x, int y, const POINT* pReceived, DWORD extra1, DWORD extra2);

    // Focus, capture, input block and messages.
    void SetFocus();
    static void SetCapture(CWindow* pWindow);
    CWindow* BlockInput(int frames);
    static DWORD SendTo(CWindow* pWindow, DWORD msg, MSGPARAM value, MSGPARAM extra);
    DWORD Notify(DWORD msg, MSGPARAM value, MSGPARAM extra);
    // A control's notification: to m_pListener when set, else to the parent.
    DWORD NotifyListener(DWORD msg, MSGPARAM value, MSGPARAM extra);
    static DWORD Broadcast(DWORD msg, MSGPARAM value, MSGPARAM extra);
    static CWindow* FindById(DWORD id);
    DWORD SendToId(DWORD id, DWORD msg, MSGPARAM value, MSGPARAM extra);

    // Maps a virtual key through the kit's key list; KEY_NONE when no entry matches.
    static int LogicalKey(DWORD vk, const KitKeyList* pKeys);

    // Replaces the window's text; a null text changes nothing.
    void SetText(const WCHAR* text);
    void SetText(const CWString& text) { m_strText = text; }

    DWORD m_nStyle;
    DWORD m_nAppRequest;
    CWString* m_pRunProgram;
    BOOL m_bRunFromRegistry;
    RECT m_rcWindow;
    RECT m_rcClip;
    RECT m_rcHit;
    RECT m_rcOld;
    BOOL m_bVisible;
    BOOL m_bEnabled;
    BOOL m_bTicking;
    DWORD m_nID;
    LONG m_nZOrder;
    LONG m_nInputBlock;
    DWORD m_bColorKeyed;
    DWORD m_nOpacity;
    BOOL m_bSnapshot;
    CGameSurface m_Surface;
    BOOL m_bHasSurface;
    CDynArray<CWindow*> m_Children;
    CWindow* m_pParent;
    CWindow* m_pListener;
    CWString m_strText;

private:
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    enum PenEvent
    {
        PEN_DOWN,
        PEN_UP,
        PEN_DBLCLICK,
        PEN_MOVE,
        PEN_EXTRA
    };
    struct PenArgs
    {
        PenEvent event;
        const POINT* pReceived;
        DWORD extra1;
        DWORD extra2;
    };
    HRESULT CallPenHandler(int x, int y, const PenArgs& args);
    HRESULT DispatchPen(int x, int y, const PenArgs& args);
    HRESULT PenWalk(int x, int y, const PenArgs& args);
    static CWindow* KeyReceiver(CWindow* pScreen);
    static bool TakesKeys(const CWindow* pWindow);
    void BroadcastFrom(DWORD msg, MSGPARAM value, MSGPARAM extra);
    CWindow* FindByIdFrom(DWORD id);
    int ChildCount() const;
    CWindow* ChildAt(int index) const;
    POINT ScreenOffset() const;
    int NextIndex(int index, const CWindow* pChild, bool backward) const;
    template <class Visit>
    bool WalkChildren(bool backward, Visit visit);
};

// Window-tree globals.
extern CWindow* g_pRootWindow;    // set by Create without a parent
extern CWindow* g_pFocusWindow;   // receives keys and characters
extern CWindow* g_pCaptureWindow; // receives every stylus event
extern CWindow* g_pModalWindow;   // takes stylus and keys instead of the current screen

// Turns (x, y) by the angle (radians); each coordinate truncated toward zero.
POINT RotatePoint(int x, int y, double angle);
