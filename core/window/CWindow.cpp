/*
 * Keeps windows in a tree of child lists, ordered by m_nZOrder on insertion, and runs drawing,
 * ticking, stylus input and messages over it by recursion. Drawing hands a target surface, an
 * origin and a clip from parent to child. A stylus point is made relative to the child on the way
 * down, and a window's own handler runs after its children have declined the event. The walks that
 * call into children share one helper that copes with handlers changing the list. Root, focus,
 * capture and modal window are globals, and the destructor clears those that point at the dying
 * window.
 */
#include "core/window/CWindow.h"
#include "core/window/CFocusLoan.h"
#include "core/window/PenPress.h"

#include <algorithm>
#include <cmath>
#include <limits>

CWindow* g_pRootWindow = nullptr;
CWindow* g_pFocusWindow = nullptr;
CWindow* g_pCaptureWindow = nullptr;
CWindow* g_pModalWindow = nullptr;
// Number of the press under way, 0 after DispatchPenUp until the next down or double click.
DWORD g_nPenPress = 0;

namespace
{
// Outlives the reset of g_nPenPress to 0, so the next press gets a new number instead of starting
// again at 1.
DWORD g_nLastPenPress = 0;

// Starts the next press: never 0, which means the stylus is up.
void BeginPenPress()
{
    // The unsigned counter wraps from 0xFFFFFFFF to 0; the second increment then moves it on to 1.
    if (++g_nLastPenPress == 0)
        ++g_nLastPenPress;
    g_nPenPress = g_nLastPenPress;
}
} // namespace

namespace
{

// Makes the own surface anew at the given size; true on success.
bool MakeSurface(CGameSurface& surface, DWORD flags, int width, int height)
{
    return SUCCEEDED(surface.CreateSurface(flags, width, height));
}

bool Contains(const RECT& rc, int x, int y)
{
    // The right and bottom edges count as inside: with left 10 and right 20, both 10 and 20 hit.
    // Two siblings that share an edge both contain it, and the order of the walk decides which is
    // asked first.
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

} // namespace

// m_nInputBlock starts at -1, meaning no block. A 0 would make the next DrawTree set m_bEnabled
// and so undo WND_NOPEN.
CWindow::CWindow()
    : m_nStyle(0), m_nAppRequest(16), m_pRunProgram(nullptr),
      m_bRunFromRegistry(FALSE), m_rcWindow{}, m_rcClip{}, m_rcHit{}, m_rcOld{}, m_bVisible(TRUE),
      m_bEnabled(TRUE), m_bTicking(TRUE), m_nID(0), m_nZOrder(0), m_nInputBlock(-1), m_bColorKeyed(0),
      m_nOpacity(0), m_bSnapshot(FALSE), m_bHasSurface(FALSE), m_pParent(nullptr), m_pListener(nullptr)
{
}

CWindow::CWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) : CWindow()
{
    // During construction an override of Create in a derived class is not reached, so such a class
    // has to do its own extra setup itself.
    CWindow::Create(id, prc, pParent, style);
}

// Removes the pointers to this window held by the parent, the loans, the globals and the children.
// The children are not deleted here; they just lose their parent.
CWindow::~CWindow()
{
    if (m_pParent != nullptr)
        m_pParent->RemoveChild(this);
    if (g_pRootWindow == this)
        g_pRootWindow = nullptr;
    // Must come before the focus global is cleared: Return hands the focus back to the lender only
    // while the borrower still holds it.
    CFocusLoan::Forget(this);
    if (g_pFocusWindow == this)
        g_pFocusWindow = nullptr;
    if (g_pCaptureWindow == this)
        g_pCaptureWindow = nullptr;
    if (g_pModalWindow == this)
        g_pModalWindow = nullptr;
    // Children that outlive this window must not reach it later.
    for (CWindow* pChild : m_Children)
    {
        if (pChild != nullptr && pChild->m_pParent == this)
            pChild->m_pParent = nullptr;
    }
}

HRESULT CWindow::Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style)
{
    m_nID = id;
    if (prc != nullptr)
        m_rcWindow = *prc;
    m_rcClip = m_rcWindow;
    m_pParent = pParent;
    m_bColorKeyed = style & WND_COLORKEY;
    m_bEnabled = (style & WND_NOPEN) ? FALSE : TRUE;
    // AddChild reads m_nZOrder to find the place in the list, which is why it has to be set before
    // Create.
    if (pParent != nullptr)
        pParent->AddChild(this);
    else
        g_pRootWindow = this;
    m_nStyle = style;
    if (style & WND_OWNSURFACE)
    {
        // A failure is not reported to the caller: m_bHasSurface becomes false and DrawTree then
        // draws this window straight onto the surface it is given.
        m_bHasSurface = MakeSurface(m_Surface, KIT_CREATE_CLEAR, Width(), Height());
        // Filled with the key colour so that parts not drawn later stay see-through in the keyed
        // Blt of DrawTree.
        if (m_bHasSurface)
            m_Surface.FillRect(nullptr, COLOR_KEY, 0, nullptr);
    }
    return S_OK;
}

void CWindow::Draw(CGameSurface*, int, int, DWORD) {}

void CWindow::DrawOverlay(CGameSurface*, int, int, DWORD) {}

HRESULT CWindow::Tick(DWORD)
{
    return S_OK;
}

void CWindow::DrawSnapshot(CGameSurface*, int, int, DWORD) {}

void CWindow::DrawSnapshotOverlay(CGameSurface*, int, int, DWORD) {}

void CWindow::OnKeyDown(int, DWORD) {}

void CWindow::OnKeyUp(int, DWORD) {}

void CWindow::OnChar(WCHAR, DWORD) {}

void CWindow::OnKillFocus(CWindow*) {}

// The base stylus handlers return S_OK, which PenWalk takes as handled. A plain window therefore
// keeps the event from the siblings and parent that would be asked after it; an override returns
// something else to let it pass on.
HRESULT CWindow::OnPenDown(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CWindow::OnPenUp(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CWindow::OnPenDblClick(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CWindow::OnPenMove(int, int, const POINT*)
{
    return S_OK;
}

HRESULT CWindow::OnPenExtra(int, int, const POINT*, DWORD, DWORD)
{
    return S_OK;
}

void CWindow::OnCaptureLost(CWindow*) {}

void CWindow::OnMove(const RECT&) {}

DWORD CWindow::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM)
{
    switch (msg)
    {
    case MSG_RELEASE_SURFACES:
        // m_bHasSurface stays set after the release, and a width of 0 marks the surface as
        // released. The restore case needs both to know that it has to make the surface again.
        if (m_bHasSurface && m_Surface.GetWidth() != 0)
            m_Surface.ReleaseSurface();
        // BroadcastFrom goes on to the children unless it gets MR_SKIP_CHILDREN, so a broadcast
        // release or restore reaches the windows below as well.
        return MR_UNHANDLED;
    case MSG_RESTORE_SURFACES:
        if (m_bHasSurface && m_Surface.GetWidth() == 0)
            m_bHasSurface = MakeSurface(m_Surface, 0, Width(), Height());
        return MR_UNHANDLED;
    case MSG_SET_VISIBLE:
        m_bVisible = (BOOL)value;
        return MR_HANDLED;
    default:
        return MR_UNHANDLED;
    }
}

// ---- Tree

int CWindow::ChildCount() const
{
    return m_Children.m_nSize;
}

CWindow* CWindow::ChildAt(int index) const
{
    return index >= 0 && index < m_Children.m_nSize ? m_Children.m_pData[index] : nullptr;
}

// Handlers may add or remove children while a walk runs. After visiting pChild at index, the walk
// goes on from wherever pChild is now; when it has left the list, from what took its place. The list
// is read afresh at every step, so a walk never reads past its end or reaches a removed child.
int CWindow::NextIndex(int index, const CWindow* pChild, bool backward) const
{
    int step = backward ? -1 : 1;
    if (ChildAt(index) == pChild)
        return index + step;
    // pChild has moved. If it was at index 1 and a handler inserted a sibling at 0, it is now at 2
    // and a forward walk goes on at 3 instead of visiting it twice.
    for (int i = 0; i < ChildCount(); ++i)
    {
        if (m_Children.m_pData[i] == pChild)
            return i + step;
    }
    // pChild is gone. Forward, its successor has slid into index, so index itself is next.
    // Backward from 2 with four children left gives 1; with one child left, min(2, 1) - 1 gives 0,
    // the last remaining child.
    return backward ? std::min(index, ChildCount()) - 1 : index;
}

// Visits the non-null children in list order (or backward) until visit returns true; true when it did.
template <class Visit>
bool CWindow::WalkChildren(bool backward, Visit visit)
{
    // Both bounds are tested in either direction, since a backward walk ends at -1 and a forward
    // one at the count, which may have changed since the last step.
    for (int i = backward ? ChildCount() - 1 : 0; i >= 0 && i < ChildCount();)
    {
        CWindow* pChild = m_Children.m_pData[i];
        if (pChild == nullptr)
        {
            i += backward ? -1 : 1;
            continue;
        }
        if (visit(pChild))
            return true;
        // The visit may have deleted pChild. NextIndex compares its address and does not read
        // through it.
        i = NextIndex(i, pChild, backward);
    }
    return false;
}

// Inserts before the first child with a greater z-order, so equals keep the order in which they
// were added: 5 added to 0, 5, 5, 10 goes to index 3. A child already in the list stays where it
// is. m_pParent is not touched here; Create sets it.
void CWindow::AddChild(CWindow* pChild)
{
    if (pChild == nullptr)
        return;
    int count = ChildCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_Children.m_pData[i] == pChild)
            return;
    }
    for (int i = 0; i < count; ++i)
    {
        CWindow* pOther = m_Children.m_pData[i];
        if (pOther != nullptr && pOther->m_nZOrder > pChild->m_nZOrder)
        {
            m_Children.InsertAt(i, pChild, 1);
            return;
        }
    }
    m_Children.InsertAt(count, pChild, 1);
}

void CWindow::RemoveChild(CWindow* pChild)
{
    for (int i = 0; i < ChildCount(); ++i)
    {
        if (m_Children.m_pData[i] == pChild)
        {
            m_Children.RemoveAt(i, 1);
            return;
        }
    }
}

// Needed after m_nZOrder of a listed child changes, because AddChild orders at insertion only. The
// stable sort keeps equals in their present order, and null entries count as the lowest value.
void CWindow::SortChildren()
{
    std::stable_sort(m_Children.begin(), m_Children.end(), [](const CWindow* a, const CWindow* b) {
        LONG za = a != nullptr ? a->m_nZOrder : std::numeric_limits<LONG>::min();
        LONG zb = b != nullptr ? b->m_nZOrder : std::numeric_limits<LONG>::min();
        return za < zb;
    });
}

// ---- Geometry

void CWindow::SetRect(const RECT* prc)
{
    // A null rectangle still runs the rest: m_rcOld is overwritten and OnMove is called with an
    // unchanged position.
    RECT rcNew = prc != nullptr ? *prc : m_rcWindow;
    if (m_bHasSurface)
    {
        int width = rcNew.right - rcNew.left;
        int height = rcNew.bottom - rcNew.top;
        // Width and Height still give the old size here, so this has to come before m_rcWindow is
        // assigned. A move without a change of size keeps the surface and what is drawn on it.
        if (width != Width() || height != Height())
            m_bHasSurface = MakeSurface(m_Surface, KIT_CREATE_CLEAR, width, height);
    }
    m_rcOld = m_rcWindow;
    m_rcWindow = rcNew;
    OnMove(m_rcOld);
}

void CWindow::SetRectXYWH(int x, int y, int width, int height)
{
    RECT rc = {x, y, x + width, y + height};
    SetRect(&rc);
}

void CWindow::MoveTo(int x, int y)
{
    m_rcOld = m_rcWindow;
    // The size is taken from the saved rectangle: 10 to 50 moved to x = 100 gives right = 100 + 40
    // = 140. As the size stays the same, an own surface need not be made again.
    m_rcWindow.right = x + (m_rcOld.right - m_rcOld.left);
    m_rcWindow.bottom = y + (m_rcOld.bottom - m_rcOld.top);
    m_rcWindow.left = x;
    m_rcWindow.top = y;
    OnMove(m_rcOld);
}

void CWindow::MoveBy(int dx, int dy)
{
    m_rcOld = m_rcWindow;
    m_rcWindow.left += dx;
    m_rcWindow.right += dx;
    m_rcWindow.top += dy;
    m_rcWindow.bottom += dy;
    OnMove(m_rcOld);
}

// Rectangles are relative to the parent, so the left and top values are summed up to the topmost
// window, itself included. A button at (5, 5) in a panel at (20, 30) under a root at (0, 0) gives
// (25, 35).
POINT CWindow::ScreenOffset() const
{
    POINT offset = {0, 0};
    for (const CWindow* pWnd = this; pWnd != nullptr; pWnd = pWnd->m_pParent)
    {
        offset.x += pWnd->m_rcWindow.left;
        offset.y += pWnd->m_rcWindow.top;
    }
    return offset;
}

void CWindow::RectToScreen(RECT* prc) const
{
    POINT offset = ScreenOffset();
    prc->left += offset.x;
    prc->right += offset.x;
    prc->top += offset.y;
    prc->bottom += offset.y;
}

void CWindow::PointToScreen(POINT* ppt) const
{
    POINT offset = ScreenOffset();
    ppt->x += offset.x;
    ppt->y += offset.y;
}

void CWindow::PointToClient(POINT* ppt) const
{
    POINT offset = ScreenOffset();
    ppt->x -= offset.x;
    ppt->y -= offset.y;
}

void CWindow::RectToClient(RECT* prc) const
{
    POINT offset = ScreenOffset();
    prc->left -= offset.x;
    prc->right -= offset.x;
    prc->top -= offset.y;
    prc->bottom -= offset.y;
}

// Takes a screen point and tests geometry alone: visibility, m_bEnabled and windows lying on top
// play no part.
BOOL CWindow::HitTest(POINT pt) const
{
    PointToClient(&pt);
    RECT rcClient = {0, 0, Width(), Height()};
    return Contains(rcClient, pt.x, pt.y) ? TRUE : FALSE;
}

// ---- Drawing

HRESULT CWindow::DrawTree(CGameSurface* pSurface, int x, int y, const RECT& rcClip, DWORD user)
{
    // A hidden window takes its whole subtree with it, and its input block does not count down
    // meanwhile.
    if (!m_bVisible)
        return S_OK;

    // Cuts the window's rectangle with the parent's clip, then shifts the result into the window's
    // own coordinates for the children. A window from 10 to 50 under a clip from 0 to 30 leaves 10
    // to 30, which becomes 0 to 20.
    m_rcClip.left = std::max(m_rcWindow.left, rcClip.left);
    m_rcClip.top = std::max(m_rcWindow.top, rcClip.top);
    m_rcClip.right = std::min(m_rcWindow.right, rcClip.right);
    m_rcClip.bottom = std::min(m_rcWindow.bottom, rcClip.bottom);
    if (m_rcClip.left >= m_rcClip.right || m_rcClip.top >= m_rcClip.bottom)
    {
        m_rcClip = RECT{};
        // A snapshot window goes on to DrawSnapshot even when nothing of it lies inside the clip.
        if (!m_bSnapshot)
            return S_OK;
    }
    m_rcClip.left -= m_rcWindow.left;
    m_rcClip.right -= m_rcWindow.left;
    m_rcClip.top -= m_rcWindow.top;
    m_rcClip.bottom -= m_rcWindow.top;

    // The block set by BlockInput is counted in draws that get this far. With 2 frames the first
    // draw leaves 1, the second 0, and the third enables the window again and sets -1.
    if (m_nInputBlock > 0)
    {
        --m_nInputBlock;
    }
    else if (m_nInputBlock == 0)
    {
        m_nInputBlock = -1;
        m_bEnabled = TRUE;
    }

    // With an own surface the window and its subtree are drawn there, and the Blt at the end puts
    // the result on pSurface.
    CGameSurface* pTarget = m_bHasSurface ? &m_Surface : pSurface;
    int tx = m_bHasSurface ? 0 : x;
    int ty = m_bHasSurface ? 0 : y;

    // DrawSnapshot stands in for the subtree: neither the children nor the overlay are drawn.
    if (m_bSnapshot)
    {
        DrawSnapshot(pTarget, tx, ty, user);
        return S_OK;
    }

    Draw(pTarget, tx, ty, user);

    // Origin for the children: the parent's origin plus this window's position, so x = 100 and
    // left = 20 give 120.
    int cx = m_bHasSurface ? 0 : x + m_rcWindow.left;
    int cy = m_bHasSurface ? 0 : y + m_rcWindow.top;
    HRESULT hrChild = S_OK;
    if (WalkChildren(false, [&](CWindow* pChild) {
            // The clip is passed by reference, so a copy keeps it fixed for the child should
            // m_rcClip change during its drawing.
            RECT rcChildClip = m_rcClip;
            hrChild = pChild->DrawTree(pTarget, cx, cy, rcChildClip, user);
            // A result other than S_OK ends the walk and goes straight up to the caller, leaving
            // out the remaining children, the overlay and the Blt.
            return hrChild != S_OK;
        }))
        return hrChild;

    if (m_nStyle & WND_OVERLAY)
        DrawOverlay(pTarget, tx, ty, user);

    if (m_bHasSurface)
        pSurface->Blt(x, y, &m_Surface, nullptr, KIT_BLT_KEYSRC, nullptr);
    return S_OK;
}

HRESULT CWindow::RenderTree(CGameSurface* pSurface, int x, int y, const RECT& rcClip, DWORD user)
{
    return DrawTree(pSurface, x, y, rcClip, user);
}

// (10, 0) turned by a quarter turn gives (0, 10), which is clockwise on a surface whose y grows
// downward. The range is checked before the cast because converting a double that does not fit the
// integer type is undefined behaviour.
POINT RotatePoint(int x, int y, double angle)
{
    // Truncates toward zero and saturates at the 32-bit range (a NaN gives 0).
    auto toLong = [](double v) -> LONG {
        if (std::isnan(v))
            return 0;
        if (v >= 2147483647.0)
            return std::numeric_limits<LONG>::max();
        if (v <= -2147483648.0)
            return std::numeric_limits<LONG>::min();
        return (LONG)v;
    };
    double c = std::cos(angle);
    double s = std::sin(angle);
    POINT pt;
    pt.x = toLong(x * c - y * s);
    pt.y = toLong(y * c + x * s);
    return pt;
}

// ---- Ticking and input routing

HRESULT CWindow::TickTree(DWORD flags)
{
    if (!m_bVisible)
        return S_OK;
    // m_bTicking stops this window's own Tick but not those of its children, while a hidden window
    // stops the whole subtree. Children that Tick adds to this window are ticked in the same pass,
    // since the walk starts afterwards.
    if (m_bTicking)
        Tick(flags);
    WalkChildren(false, [&](CWindow* pChild) {
        pChild->TickTree(flags);
        return false;
    });
    return S_OK;
}

int CWindow::LogicalKey(DWORD vk, const KitKeyList* pKeys)
{
    if (pKeys == nullptr)
        return KEY_NONE;
    // Compared in the list's order; the first equal entry wins.
    const struct
    {
        DWORD code;
        int key;
    } table[] = {
        {pKeys->vkUp, KEY_UP},       {pKeys->vkDown, KEY_DOWN},   {pKeys->vkLeft, KEY_LEFT},
        {pKeys->vkRight, KEY_RIGHT}, {pKeys->vkStart, KEY_START}, {pKeys->vkA, KEY_A},
        {pKeys->vkB, KEY_B},         {pKeys->vkC, KEY_C},
    };
    for (const auto& entry : table)
    {
        if (entry.code == vk)
            return entry.key;
    }
    return KEY_NONE;
}

// m_bEnabled is not looked at, so a window under BlockInput or with WND_NOPEN still gets keys.
bool CWindow::TakesKeys(const CWindow* pWindow)
{
    return pWindow != nullptr && pWindow->m_bVisible && !pWindow->m_bSnapshot;
}

// The focus window comes first, even when it lies outside the modal window, then the modal window,
// then the screen. One that is hidden or a snapshot is passed over, and with null the key is
// dropped although the dispatchers still return S_OK.
CWindow* CWindow::KeyReceiver(CWindow* pScreen)
{
    if (TakesKeys(g_pFocusWindow))
        return g_pFocusWindow;
    if (TakesKeys(g_pModalWindow))
        return g_pModalWindow;
    if (TakesKeys(pScreen))
        return pScreen;
    return nullptr;
}

HRESULT CWindow::DispatchKeyDown(DWORD vk, const KitKeyList* pKeys)
{
    if (CWindow* pReceiver = KeyReceiver(this))
        pReceiver->OnKeyDown(LogicalKey(vk, pKeys), vk);
    return S_OK;
}

HRESULT CWindow::DispatchKeyUp(DWORD vk, const KitKeyList* pKeys)
{
    if (CWindow* pReceiver = KeyReceiver(this))
        pReceiver->OnKeyUp(LogicalKey(vk, pKeys), vk);
    return S_OK;
}

HRESULT CWindow::DispatchChar(WCHAR ch, DWORD keyData)
{
    if (CWindow* pReceiver = KeyReceiver(this))
        pReceiver->OnChar(ch, keyData);
    return S_OK;
}

HRESULT CWindow::CallPenHandler(int x, int y, const PenArgs& args)
{
    switch (args.event)
    {
    case PEN_DOWN:
        return OnPenDown(x, y, args.pReceived);
    case PEN_UP:
        return OnPenUp(x, y, args.pReceived);
    case PEN_DBLCLICK:
        return OnPenDblClick(x, y, args.pReceived);
    case PEN_MOVE:
        return OnPenMove(x, y, args.pReceived);
    case PEN_EXTRA:
        return OnPenExtra(x, y, args.pReceived, args.extra1, args.extra2);
    }
    return ERR_FAILED;
}

HRESULT CWindow::PenWalk(int x, int y, const PenArgs& args)
{
    if (!m_bVisible || m_bSnapshot || !m_bEnabled)
        return ERR_FAILED;

    // The first child under the point that handles the event ends the walk.
    if (WalkChildren((m_nStyle & WND_TOPMOST_FIRST) != 0, [&](CWindow* pChild) {
            // A child skipped here does not swallow the event: it goes on to the siblings after it
            // and at last to this window.
            if (!pChild->m_bVisible || !pChild->m_bEnabled)
                return false;
            // The point is relative to this window and is made relative to the child for the next
            // level: (35, 40) over a child at (20, 30) becomes (15, 10).
            m_rcHit = pChild->m_rcWindow;
            return Contains(m_rcHit, x, y) &&
                   pChild->PenWalk(x - m_rcHit.left, y - m_rcHit.top, args) == S_OK;
        }))
        return S_OK;
    // Reached when no child returned S_OK; this window's result tells its own parent whether to go
    // on looking.
    return CallPenHandler(x, y, args);
}

HRESULT CWindow::DispatchPen(int x, int y, const PenArgs& args)
{
    // The capture window's handler is called directly, without a walk through its children or a
    // test of m_bEnabled or of its bounds. Coordinates can therefore be negative or beyond its
    // size, and the handler's result is dropped in favour of S_OK.
    if (g_pCaptureWindow != nullptr && g_pCaptureWindow->m_bVisible && !g_pCaptureWindow->m_bSnapshot)
    {
        POINT pt = {x, y};
        g_pCaptureWindow->PointToClient(&pt);
        g_pCaptureWindow->CallPenHandler(pt.x, pt.y, args);
        return S_OK;
    }
    if (g_pModalWindow != nullptr && g_pModalWindow->m_bVisible && !g_pModalWindow->m_bSnapshot)
    {
        POINT pt = {x, y};
        g_pModalWindow->PointToClient(&pt);
        // The modal window's own rectangle is not tested, so its handler also gets events outside
        // it that no child took. The windows behind it see nothing.
        return g_pModalWindow->PenWalk(pt.x, pt.y, args);
    }
    return PenWalk(x, y, args);
}

HRESULT CWindow::DispatchPenDown(int x, int y, const POINT* pReceived)
{
    // Numbered before the dispatch, so the handlers already see the new press.
    BeginPenPress();
    return DispatchPen(x, y, PenArgs{PEN_DOWN, pReceived, 0, 0});
}

HRESULT CWindow::DispatchPenUp(int x, int y, const POINT* pReceived)
{
    HRESULT hr = DispatchPen(x, y, PenArgs{PEN_UP, pReceived, 0, 0});
    // Cleared after the dispatch, so the OnPenUp handlers can still tell which press is ending.
    g_nPenPress = 0;
    return hr;
}

HRESULT CWindow::DispatchPenDblClick(int x, int y, const POINT* pReceived)
{
    // A double click counts as a press of its own, with a new number, and lasts until the next
    // DispatchPenUp.
    BeginPenPress();
    return DispatchPen(x, y, PenArgs{PEN_DBLCLICK, pReceived, 0, 0});
}

HRESULT CWindow::DispatchPenMove(int x, int y, const POINT* pReceived)
{
    return DispatchPen(x, y, PenArgs{PEN_MOVE, pReceived, 0, 0});
}

HRESULT CWindow::DispatchPenExtra(int x, int y, const POINT* pReceived, DWORD extra1, DWORD extra2)
{
    return DispatchPen(x, y, PenArgs{PEN_EXTRA, pReceived, extra1, extra2});
}

// ---- Text

void CWindow::SetText(const WCHAR* text)
{
    if (text != nullptr)
        m_strText = text;
}

// ---- Focus, capture, input block and messages

void CWindow::SetFocus()
{
    // The old window is told while g_pFocusWindow still points at it. This also happens when the
    // window already has the focus: it then gets OnKillFocus with itself as the new one.
    if (g_pFocusWindow != nullptr)
        g_pFocusWindow->OnKillFocus(this);
    g_pFocusWindow = this;
}

// Null ends the capture. The previous holder is told first, while the global still names it.
void CWindow::SetCapture(CWindow* pWindow)
{
    if (g_pCaptureWindow != nullptr)
        g_pCaptureWindow->OnCaptureLost(pWindow);
    g_pCaptureWindow = pWindow;
}

CWindow* CWindow::BlockInput(int frames)
{
    // Zero or less lifts a running block at once instead of waiting for DrawTree to count it down.
    // The window is returned so that calls can be chained.
    if (frames <= 0)
    {
        m_nInputBlock = -1;
        m_bEnabled = TRUE;
    }
    else
    {
        m_nInputBlock = frames;
        m_bEnabled = FALSE;
    }
    return this;
}

DWORD CWindow::SendTo(CWindow* pWindow, DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    // MR_NO_RECEIVER differs from the other MR_ results, so a sender can tell a missing window
    // from a message left unhandled.
    if (pWindow == nullptr)
        return MR_NO_RECEIVER;
    return pWindow->OnMessage(msg, value, extra);
}

DWORD CWindow::Notify(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    return SendTo(m_pParent, msg, value, extra);
}

DWORD CWindow::NotifyListener(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (m_pListener != nullptr)
        return SendTo(m_pListener, msg, value, extra);
    return Notify(msg, value, extra);
}

void CWindow::BroadcastFrom(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    // The window gets the message before its children. MR_SKIP_CHILDREN cuts off this branch
    // alone; the siblings still get the message because the visitor returns false.
    if (OnMessage(msg, value, extra) == MR_SKIP_CHILDREN)
        return;
    WalkChildren(false, [&](CWindow* pChild) {
        pChild->BroadcastFrom(msg, value, extra);
        return false;
    });
}

DWORD CWindow::Broadcast(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (g_pRootWindow == nullptr)
        return MR_NO_RECEIVER;
    g_pRootWindow->BroadcastFrom(msg, value, extra);
    // The handlers' results are not collected; 0 just says that there was a root to start from.
    return 0;
}

// Searches depth first, a window before its children, so among windows with the same id the first
// in that order is found.
CWindow* CWindow::FindByIdFrom(DWORD id)
{
    if (m_nID == id)
        return this;
    CWindow* pFound = nullptr;
    WalkChildren(false, [&](CWindow* pChild) {
        pFound = pChild->FindByIdFrom(id);
        return pFound != nullptr;
    });
    return pFound;
}

CWindow* CWindow::FindById(DWORD id)
{
    return g_pRootWindow != nullptr ? g_pRootWindow->FindByIdFrom(id) : nullptr;
}

DWORD CWindow::SendToId(DWORD id, DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    if (m_nID == id)
        return OnMessage(msg, value, extra);
    DWORD result = MR_NO_RECEIVER;
    WalkChildren(false, [&](CWindow* pChild) {
        result = pChild->SendToId(id, msg, value, extra);
        // The search ends at the first result other than MR_NO_RECEIVER. A handler that returns
        // that value itself counts as not found, and the search goes on with the next sibling.
        return result != MR_NO_RECEIVER;
    });
    return result;
}
