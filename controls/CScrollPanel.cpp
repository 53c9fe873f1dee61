/*
 * Holds a list of child windows and scrolls them by moving their rectangles inside the panel.
 * Scroll requests, from code, linked controls or held buttons, only store a target; Draw clamps
 * it, tells the linked controls and moves the items. OnMessage records held buttons, Tick counts
 * down their delay and Draw turns them into steps. The scroll ranges do not follow the item list
 * by themselves, so UpdateScrollInfo has to run after items are added or removed. LoadFromSection
 * fills the panel from a settings section with labels, pictures and link buttons, and ends with
 * that call.
 */
#include "controls/CScrollPanel.h"

#include "controls/CButton.h"
#include "controls/CImageCtrl.h"
#include "controls/CLabel.h"
#include "controls/ControlSprites.h"
#include "core/resources/CResourceManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace
{
constexpr int32_t PICTURE_SPEED = 10;

// A rectangle of zero width or height also counts as empty, so Union ignores it.
bool IsEmpty(const RECT& rc)
{
    return rc.left >= rc.right || rc.top >= rc.bottom;
}

// The union of two rectangles; an empty one adds nothing.
RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(b))
        return a;
    if (IsEmpty(a))
        return b;
    // For example {0, 0, 100, 20} and {0, 20, 80, 50} give {0, 0, 100, 50}.
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Key(3, "_type") gives "3_type". The number takes at most 11 characters, which leaves 20 for the
// suffix; anything longer would be cut off.
std::string Key(int32_t n, const char* suffix)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%d%s", n, suffix);
    return key;
}

// FontKey(2, "_a") gives "font_2_a", and an empty suffix gives "font_2".
std::string FontKey(int32_t n, const char* suffix)
{
    return "font_" + Key(n, suffix);
}

// Takes out the first match only. Release uses the result to learn whether the panel itself made
// the window.
template <class T>
bool Remove(CDynArray<T>& array, T value)
{
    for (int32_t i = 0; i < array.GetSize(); ++i)
    {
        if (array[i] == value)
        {
            array.RemoveAt(i);
            return true;
        }
    }
    return false;
}
} // namespace

CScrollPanel::CScrollPanel()
    : m_rcContent{}, m_szContent{}, m_szAverageItem{}, m_bHasBackground(FALSE), m_nBackgroundId(0),
      m_crColorKey(COLOR_KEY),
      m_bPixelTest(FALSE), m_nScrollButtonId{}, m_nScrollControlId{}, m_pScrollControl{}, m_bPressed{},
      m_VerticalSpeed{1, 3, 30, 30}, m_HorizontalSpeed{1, 3, 30, 30}, m_ScrollInfo{},
      m_bScrollPending(FALSE), m_ptScrollTarget{}, m_nLoaderItems(0)
{
}

CScrollPanel::~CScrollPanel()
{
    // SPS_KEEP_ITEMS spares the items of the caller, but windows made by the loader are deleted in
    // either case. The items go before the fonts, because loader labels were created with pointers
    // to those fonts.
    RemoveAll((m_nStyle & SPS_KEEP_ITEMS) ? FALSE : TRUE);
    FreeFonts();
    ClearSubstitutions();
}

// ---- Creation

HRESULT CScrollPanel::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                    DWORD backgroundId)
{
    CWindow::Create(id, prc, pParent, style);
    m_bPixelTest = (style & SPS_PIXEL_TEST) ? TRUE : FALSE;
    // A panel without a background is a valid result: no resource manager, an id of 0 or an
    // unknown archive all return S_OK. Only a failed load is reported, and by then the window has
    // already been created.
    if (g_pResourceManager == nullptr || backgroundId == 0)
        return S_OK;
    CResourceArchive* pArchive = g_pResourceManager->FindArchive(backgroundId);
    if (pArchive == nullptr)
        return S_OK;
    HRESULT hr = m_Background.LoadArchive(pArchive, backgroundId);
    if (FAILED(hr))
        return hr;
    m_bHasBackground = TRUE;
    // The id is kept so that the background can be released and loaded again by the surface
    // messages in OnMessage.
    m_nBackgroundId = backgroundId;
    m_crColorKey = m_Background.GetFrameSurface()->GetColorKey();
    return S_OK;
}

HRESULT CScrollPanel::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                       const CSprite* pBackground)
{
    CWindow::Create(id, prc, pParent, style);
    m_bPixelTest = (style & SPS_PIXEL_TEST) ? TRUE : FALSE;
    if (pBackground != nullptr && pBackground->GetFrameCount() > 0)
    {
        m_Background = *pBackground;
        m_bHasBackground = TRUE;
        // This value marks a background copied from the caller. It has no resource to reload from,
        // so the surface messages leave it alone.
        m_nBackgroundId = 0xFFFFFFFF;
        m_crColorKey = m_Background.GetFrameSurface()->GetColorKey();
    }
    return S_OK;
}

// ---- Items

RECT CScrollPanel::Place(const RECT& rcItem, const RECT& rcPrevious, int32_t flags)
{
    LONG w = rcItem.right - rcItem.left, h = rcItem.bottom - rcItem.top;
    POINT corner;
    if (flags & SPF_LEFT)
        corner = {rcPrevious.left - w, rcPrevious.top};
    else if (flags & SPF_ABOVE)
        corner = {rcPrevious.left, rcPrevious.top - h};
    else if (flags & SPF_RIGHT)
        corner = {rcPrevious.right, rcPrevious.top};
    else if (flags & SPF_BELOW)
        corner = {rcPrevious.left, rcPrevious.bottom};
    else
        return rcItem;
    return RECT{corner.x, corner.y, corner.x + w, corner.y + h};
}

// The content only ever grows here; shrinking it after a removal needs UpdateScrollInfo with
// recompute.
void CScrollPanel::GrowContent(const RECT& rc)
{
    m_rcContent = Union(m_rcContent, rc);
    m_szContent = SIZE{m_rcContent.right - m_rcContent.left, m_rcContent.bottom - m_rcContent.top};
}

// The caller must have ruled out null, duplicates and an index beyond the end.
void CScrollPanel::Insert(int32_t index, CWindow* pItem, int32_t flags)
{
    pItem->m_pParent = this;
    if (flags != 0)
    {
        // The first item has no neighbour and is placed against an empty rectangle at the origin,
        // so SPF_BELOW puts it at 0, 0.
        RECT previous = index > 0 ? m_Items[index - 1]->m_rcWindow : RECT{0, 0, 0, 0};
        RECT rc = Place(pItem->m_rcWindow, previous, flags);
        pItem->SetRect(&rc);
    }
    GrowContent(pItem->m_rcWindow);
    // The flags and the items are parallel lists: each insertion or removal must change both at
    // the same index, or later items would be placed by another item's flags.
    m_LayoutFlags.InsertAt(index, flags);
    m_Items.InsertAt(index, pItem);
    AddChild(pItem);
}

DWORD CScrollPanel::AddItem(CWindow* pItem, int32_t flags)
{
    if (pItem == nullptr)
        return SP_NO_ITEM;
    // Adding an item twice changes nothing, and its flags are not updated. A second entry would
    // make RemoveAll release the same window twice.
    for (CWindow* pOld : m_Items)
    {
        if (pOld == pItem)
            return 0;
    }
    Insert(m_Items.GetSize(), pItem, flags);
    return 0;
}

DWORD CScrollPanel::InsertItem(CWindow* pItem, int32_t index, int32_t flags, BOOL shift)
{
    int32_t count = m_Items.GetSize();
    // An index outside the list, including one equal to the count, appends the item instead, and
    // null gets its answer from AddItem.
    if (pItem == nullptr || index < 0 || index >= count)
        return AddItem(pItem, flags);
    for (CWindow* pOld : m_Items)
    {
        if (pOld == pItem)
            return 0;
    }
    // This must be read before Insert, which moves the displaced item and its flags to index + 1.
    // If the displaced item has a fixed position, nothing after it is moved.
    bool follow = shift && m_LayoutFlags[index] != 0;
    Insert(index, pItem, flags);
    if (!follow)
        return 0;
    // Each later placed item keeps its place next to the item before it.
    for (int32_t i = index + 1; i < m_Items.GetSize(); ++i)
    {
        // Items with flags of 0 stay where they are, but those after them are still checked
        // against their new neighbours. The walk goes forward because each position depends on the
        // one just settled.
        if (m_LayoutFlags[i] == 0)
            continue;
        CWindow* pLater = m_Items[i];
        RECT rc = Place(pLater->m_rcWindow, m_Items[i - 1]->m_rcWindow, m_LayoutFlags[i]);
        pLater->MoveBy(rc.left - pLater->m_rcWindow.left, rc.top - pLater->m_rcWindow.top);
        GrowContent(pLater->m_rcWindow);
    }
    return 0;
}

CWindow* CScrollPanel::FindItem(DWORD id) const
{
    for (CWindow* pItem : m_Items)
    {
        if (pItem->m_nID == id)
            return pItem;
    }
    return nullptr;
}

CWindow* CScrollPanel::GetItem(int32_t index) const
{
    return index >= 0 && index < m_Items.GetSize() ? m_Items[index] : nullptr;
}

// Expects the item to be out of m_Items already; it unlinks the child first, so the panel's child
// list does not keep a deleted window.
void CScrollPanel::Release(CWindow* pItem, BOOL deleteItem)
{
    RemoveChild(pItem);
    // The removal stands first in the condition so that it runs even when deleteItem is set;
    // otherwise m_LoaderWindows would keep a pointer to a deleted window.
    if (Remove(m_LoaderWindows, pItem) || deleteItem)
    {
        delete pItem;
        return;
    }
    // The item outlives its place here: it no longer points to the panel.
    if (pItem->m_pParent == this)
        pItem->m_pParent = nullptr;
}

DWORD CScrollPanel::RemoveItem(DWORD id, BOOL deleteItem)
{
    for (int32_t i = 0; i < m_Items.GetSize(); ++i)
    {
        CWindow* pItem = m_Items[i];
        if (pItem->m_nID != id)
            continue;
        m_Items.RemoveAt(i);
        m_LayoutFlags.RemoveAt(i);
        // A page window taken out without deleting is the caller's from now on.
        Remove(m_LoaderWindows, pItem);
        Release(pItem, deleteItem);
        return 0;
    }
    return MR_NO_RECEIVER;
}

// Items are taken from the end, each leaving the list before it is released. The content size is
// cleared, but the scroll records keep their old values until UpdateScrollInfo runs.
void CScrollPanel::RemoveAll(BOOL deleteItems)
{
    while (m_Items.GetSize() > 0)
    {
        CWindow* pItem = m_Items[m_Items.GetSize() - 1];
        m_Items.RemoveAt(m_Items.GetSize() - 1);
        Release(pItem, deleteItems);
    }
    m_Items.SetSize(0);
    m_LayoutFlags.SetSize(0);
    m_rcContent = RECT{0, 0, 0, 0};
    m_szContent = SIZE{0, 0};
}

// ---- Buttons, controls and speeds

void CScrollPanel::SetScrollButtonId(int32_t button, int32_t id)
{
    if (button >= 0 && button < SCROLL_BUTTONS)
        m_nScrollButtonId[button] = id;
}

int32_t CScrollPanel::GetScrollButtonId(int32_t button) const
{
    return button >= 0 && button < SCROLL_BUTTONS ? m_nScrollButtonId[button] : 0;
}

// The id recognises messages coming from the control, while the pointer is used to send it the
// range and the position. The panel does not delete the control, so the pointer must be replaced
// or set to null before the control goes away.
void CScrollPanel::SetScrollControl(int32_t axis, int32_t id, CWindow* pControl)
{
    if (axis >= 0 && axis < SCROLL_AXES)
    {
        m_nScrollControlId[axis] = id;
        m_pScrollControl[axis] = pControl;
    }
}

int32_t CScrollPanel::GetScrollControlId(int32_t axis) const
{
    return axis >= 0 && axis < SCROLL_AXES ? m_nScrollControlId[axis] : 0;
}

CWindow* CScrollPanel::GetScrollControl(int32_t axis) const
{
    return axis >= 0 && axis < SCROLL_AXES ? m_pScrollControl[axis] : nullptr;
}

ScrollSpeed& CScrollPanel::Speed(int32_t axis)
{
    return axis == SCROLL_AXIS_VERTICAL ? m_VerticalSpeed : m_HorizontalSpeed;
}

const ScrollSpeed& CScrollPanel::Speed(int32_t axis) const
{
    return axis == SCROLL_AXIS_VERTICAL ? m_VerticalSpeed : m_HorizontalSpeed;
}

// A countdown already running is not changed; the new delay takes effect at the next press or
// release.
void CScrollPanel::SetScrollSpeed(int32_t axis, int32_t firstStep, int32_t laterStep, int32_t delay)
{
    ScrollSpeed& speed = Speed(axis);
    speed.nFirstStep = firstStep;
    speed.nLaterStep = laterStep;
    speed.nDelay = delay;
}

void CScrollPanel::GetScrollSpeed(int32_t axis, int32_t* pFirstStep, int32_t* pLaterStep,
                                  int32_t* pDelay) const
{
    const ScrollSpeed& speed = Speed(axis);
    if (pFirstStep != nullptr)
        *pFirstStep = speed.nFirstStep;
    if (pLaterStep != nullptr)
        *pLaterStep = speed.nLaterStep;
    if (pDelay != nullptr)
        *pDelay = speed.nDelay;
}

const ScrollRecord& CScrollPanel::GetScrollInfo(int32_t axis) const
{
    // Any axis other than the vertical one reads the horizontal record, so a wrong number cannot
    // index outside the array.
    return m_ScrollInfo[axis == SCROLL_AXIS_VERTICAL ? SCROLL_AXIS_VERTICAL : SCROLL_AXIS_HORIZONTAL];
}

void CScrollPanel::StopScrolling()
{
    for (BOOL& pressed : m_bPressed)
        pressed = FALSE;
}

// ---- Scrolling

HRESULT CScrollPanel::UpdateScrollInfo(BOOL keep, BOOL recompute)
{
    if (recompute)
    {
        m_rcContent = RECT{0, 0, 0, 0};
        // The sums are 64 bits wide so that many large items cannot overflow them before the
        // division.
        int64_t widths = 0, heights = 0;
        for (CWindow* pItem : m_Items)
        {
            m_rcContent = Union(m_rcContent, pItem->m_rcWindow);
            widths += pItem->Width();
            heights += pItem->Height();
        }
        int32_t count = m_Items.GetSize();
        m_szAverageItem = count > 0 ? SIZE{(LONG)(widths / count), (LONG)(heights / count)} : SIZE{0, 0};
    }
    m_szContent = SIZE{m_rcContent.right - m_rcContent.left, m_rcContent.bottom - m_rcContent.top};

    // The three arrays share the axis order of m_ScrollInfo: vertical first, then horizontal.
    const LONG content[SCROLL_AXES] = {m_szContent.cy, m_szContent.cx};
    const LONG page[SCROLL_AXES] = {Height(), Width()};
    const LONG average[SCROLL_AXES] = {m_szAverageItem.cy, m_szAverageItem.cx};
    for (int32_t axis = 0; axis < SCROLL_AXES; ++axis)
    {
        ScrollRecord& info = m_ScrollInfo[axis];
        info.nMin = 0;
        info.nPos = 0;
        // The average is 0 while the panel is empty or before the first recompute, and the page is
        // then 1.
        info.nPage = average[axis] > 0 ? page[axis] : 1;
        // The range is what does not fit on the page: content of 300 on a page of 100 gives a
        // maximum of 200, and content of 80 gives 0, which leaves nothing to scroll.
        info.nMax = content[axis] > info.nPage ? content[axis] - info.nPage : 0;
    }
    if (!keep && m_szContent.cx > 0 && m_szContent.cy > 0)
        ScrollTo(0, 0);
    for (int32_t axis = 0; axis < SCROLL_AXES; ++axis)
    {
        if (m_pScrollControl[axis] != nullptr)
            SendTo(m_pScrollControl[axis], MSG_SET_SCROLLINFO, (MSGPARAM)&m_ScrollInfo[axis], m_nID);
    }
    return S_OK;
}

// Only stores the target, without limits; PerformScroll clamps it later. There is one pending
// target, so a new request replaces an earlier one that has not been performed.
void CScrollPanel::ScrollTo(int32_t x, int32_t y)
{
    m_ptScrollTarget = POINT{x, y};
    m_bScrollPending = TRUE;
}

void CScrollPanel::SetScrollX(int32_t x)
{
    ScrollTo(x, m_ScrollInfo[SCROLL_AXIS_VERTICAL].nPos);
}

void CScrollPanel::SetScrollY(int32_t y)
{
    ScrollTo(m_ScrollInfo[SCROLL_AXIS_HORIZONTAL].nPos, y);
}

// Clamps the position, tells the linked controls about each axis that changes, then moves the
// items and stores the new position. An unchanged position costs no messages and no moves.
void CScrollPanel::PerformScroll(int32_t x, int32_t y)
{
    ScrollRecord& horizontal = m_ScrollInfo[SCROLL_AXIS_HORIZONTAL];
    ScrollRecord& vertical = m_ScrollInfo[SCROLL_AXIS_VERTICAL];
    auto clamp = [](int32_t value, const ScrollRecord& info) {
        if (value < info.nMin)
            return info.nMin;
        return value > info.nMax ? info.nMax : value;
    };
    x = clamp(x, horizontal);
    y = clamp(y, vertical);
    bool movedX = x != horizontal.nPos, movedY = y != vertical.nPos;
    if (movedX && m_pScrollControl[SCROLL_AXIS_HORIZONTAL] != nullptr)
        SendTo(m_pScrollControl[SCROLL_AXIS_HORIZONTAL], MSG_SET_POS, (MSGPARAM)x, m_nID);
    if (movedY && m_pScrollControl[SCROLL_AXIS_VERTICAL] != nullptr)
        SendTo(m_pScrollControl[SCROLL_AXIS_VERTICAL], MSG_SET_POS, (MSGPARAM)y, m_nID);
    if (!movedX && !movedY)
        return;
    // Items move against the scroll: going from position 10 to 40 gives -30, so they shift up by
    // 30. Their rectangles are therefore relative to the visible panel, not to the content.
    int32_t dx = horizontal.nPos - x, dy = vertical.nPos - y;
    for (CWindow* pItem : m_Items)
        pItem->MoveBy(dx, dy);
    horizontal.nPos = x;
    vertical.nPos = y;
}

void CScrollPanel::PerformPending()
{
    if (!m_bScrollPending)
        return;
    // The flag is cleared before the scroll. A control that answers with a new position reaches
    // ScrollTo through OnMessage, and that request must stay pending rather than be wiped out.
    m_bScrollPending = FALSE;
    PerformScroll(m_ptScrollTarget.x, m_ptScrollTarget.y);
}

// Returns 1 when the item exists, whether or not a scroll was needed, and 0 for an unknown id. The
// scroll itself waits for the next PerformPending.
int32_t CScrollPanel::EnsureVisible(DWORD id, BOOL partialOk)
{
    CWindow* pItem = FindItem(id);
    if (pItem == nullptr)
        return 0;
    const RECT& rc = pItem->m_rcWindow;
    LONG visibleTop = std::max<LONG>(rc.top, 0), visibleBottom = std::min<LONG>(rc.bottom, Height());
    bool meets = rc.left < Width() && rc.right > 0 && visibleTop < visibleBottom;
    // In a panel 100 high, an item from 90 to 120 shows 10 of its 30 rows: enough with partialOk,
    // otherwise it is scrolled. Its top is relative to the panel, so adding the current position
    // gives its place in the content: at position 50 the target is 140.
    if (!meets || (!partialOk && visibleBottom - visibleTop < pItem->Height()))
        SetScrollY(m_ScrollInfo[SCROLL_AXIS_VERTICAL].nPos + rc.top); // the item's top at the panel's top
    return 1;
}

// ---- Drawing, ticking and input

void CScrollPanel::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible)
        return;
    // Requests made since the last draw are performed first, so that the steps below start from
    // the current position. The second call applies those steps within the same draw.
    PerformPending();
    const ScrollRecord& vertical = m_ScrollInfo[SCROLL_AXIS_VERTICAL];
    const ScrollRecord& horizontal = m_ScrollInfo[SCROLL_AXIS_HORIZONTAL];
    auto step = [](const ScrollSpeed& speed) {
        // Steps are taken per drawn frame, while the countdown runs per tick. With a first step of
        // 1, a later step of 3 and a delay of 30, a held button scrolls by 1 for 30 ticks and by 3
        // after that.
        return speed.nCountdown > 0 ? speed.nFirstStep : speed.nLaterStep;
    };
    if (m_bPressed[SCROLL_BUTTON_UP])
        SetScrollY(vertical.nPos - step(m_VerticalSpeed));
    if (m_bPressed[SCROLL_BUTTON_DOWN])
        SetScrollY(vertical.nPos + step(m_VerticalSpeed));
    if (m_bPressed[SCROLL_BUTTON_LEFT])
        SetScrollX(horizontal.nPos - step(m_HorizontalSpeed));
    if (m_bPressed[SCROLL_BUTTON_RIGHT])
        SetScrollX(horizontal.nPos + step(m_HorizontalSpeed));
    PerformPending();

    if (!m_bHasBackground)
        return;
    DrawControlSprite(m_Background, nullptr, pSurface, x + std::max<LONG>(m_rcWindow.left, 0),
                      y + std::max<LONG>(m_rcWindow.top, 0), &m_rcClip, m_bColorKeyed, m_nOpacity);
}

// Each axis has one countdown, which goes down once a tick while either of its buttons is held and
// stops at 0.
HRESULT CScrollPanel::Tick(DWORD)
{
    if ((m_bPressed[SCROLL_BUTTON_UP] || m_bPressed[SCROLL_BUTTON_DOWN]) && m_VerticalSpeed.nCountdown > 0)
        --m_VerticalSpeed.nCountdown;
    if ((m_bPressed[SCROLL_BUTTON_LEFT] || m_bPressed[SCROLL_BUTTON_RIGHT]) &&
        m_HorizontalSpeed.nCountdown > 0)
        --m_HorizontalSpeed.nCountdown;
    if (m_bHasBackground)
        m_Background.Tick();
    return S_OK;
}

// Notifies only with the pixel test style and a background; otherwise a visible panel just returns
// S_OK.
HRESULT CScrollPanel::OnPenUp(int x, int y, const POINT*)
{
    if (!m_bVisible)
        return ERR_FAILED;
    // A point outside the background's frame is not transparent: nothing is read outside it.
    if (m_bPixelTest && m_bHasBackground && IsTransparentPixel(m_Background, x, y, m_crColorKey))
        Notify(MSG_VALUE_CHANGED, (MSGPARAM)this, m_nID);
    return S_OK;
}

// ---- Messages

int32_t CScrollPanel::ButtonIndex(MSGPARAM id) const
{
    for (int32_t i = 0; i < SCROLL_BUTTONS; ++i)
    {
        // An id of 0 means that no button is assigned, so a message with an id of 0 matches
        // nothing. The cast through DWORD keeps a negative id from being sign-extended where
        // MSGPARAM is wider than 32 bits.
        if (m_nScrollButtonId[i] != 0 && (MSGPARAM)(DWORD)m_nScrollButtonId[i] == id)
            return i;
    }
    return -1;
}

int32_t CScrollPanel::ControlAxis(MSGPARAM id) const
{
    for (int32_t axis = 0; axis < SCROLL_AXES; ++axis)
    {
        // The same rules apply as in ButtonIndex: 0 is unassigned, and ids are compared as
        // unsigned 32-bit values.
        if (m_nScrollControlId[axis] != 0 && (MSGPARAM)(DWORD)m_nScrollControlId[axis] == id)
            return axis;
    }
    return -1;
}

DWORD CScrollPanel::SendLink(CWindow* pSender)
{
    // The converted text is freed when this method returns, so a listener that needs it later must
    // copy it.
    std::unique_ptr<char[]> text(pSender->m_strText.ToAnsi());
    NotifyListener(MSG_LINK, (MSGPARAM)pSender, (MSGPARAM)text.get());
    return MR_HANDLED;
}

// Handles link clicks, scroll buttons and linked controls itself; a message that none of these
// claims goes on through Notify, including both surface messages after they have been acted on.
DWORD CScrollPanel::OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra)
{
    switch (msg)
    {
    case MSG_RELEASE_SURFACES:
        // Only a background loaded by id is given up, since it can be loaded again. Clearing the
        // flag keeps Draw from using it in the meantime.
        if (m_bHasBackground && m_nBackgroundId != 0 && m_nBackgroundId != 0xFFFFFFFF)
        {
            m_Background.Release(false);
            m_bHasBackground = FALSE;
        }
        break;
    case MSG_RESTORE_SURFACES:
        if (g_pResourceManager != nullptr && !m_bHasBackground && m_nBackgroundId != 0 &&
            m_nBackgroundId != 0xFFFFFFFF)
        {
            CResourceArchive* pArchive = g_pResourceManager->FindArchive(m_nBackgroundId);
            // If the load fails the flag stays off and the panel draws no background; the next
            // restore message tries again.
            if (pArchive != nullptr &&
                SUCCEEDED(LoadSpriteKeepingAnimation(m_Background, pArchive, m_nBackgroundId)))
                m_bHasBackground = TRUE;
        }
        break;
    case MSG_CLICKED:
        // Loader ids run without gaps from SP_LOADER_FIRST_ID: with three loader items the last is
        // SP_LOADER_FIRST_ID + 2. value carries the window that was clicked.
        if (value != 0 && extra >= SP_LOADER_FIRST_ID &&
            extra < SP_LOADER_FIRST_ID + (MSGPARAM)m_nLoaderItems)
            return SendLink(reinterpret_cast<CWindow*>(value));
        break;
    case MSG_PRESSED:
    case MSG_RELEASED: {
        int32_t button = ButtonIndex(extra);
        if (button < 0)
            break;
        ScrollSpeed& speed =
            Speed(button < SCROLL_BUTTON_LEFT ? SCROLL_AXIS_VERTICAL : SCROLL_AXIS_HORIZONTAL);
        // Repeated press messages from a held button are ignored, or they would restart the delay
        // and the faster step would not be reached. A release always resets the countdown for the
        // next press.
        if (msg == MSG_RELEASED || !m_bPressed[button])
        {
            m_bPressed[button] = msg == MSG_PRESSED;
            speed.nCountdown = speed.nDelay;
        }
        return MR_HANDLED;
    }
    case MSG_VALUE_CHANGED:
    case MSG_SCROLL_CHANGED: {
        int32_t axis = ControlAxis(extra);
        if (axis < 0)
            break;
        // A held button would otherwise replace the control's position with its own step at the
        // next draw.
        StopScrolling();
        if (axis == SCROLL_AXIS_VERTICAL)
            ScrollTo(m_ScrollInfo[SCROLL_AXIS_HORIZONTAL].nPos, (int32_t)value);
        else
            ScrollTo((int32_t)value, m_ScrollInfo[SCROLL_AXIS_VERTICAL].nPos);
        return MR_HANDLED;
    }
    default:
        break;
    }
    return Notify(msg, value, extra);
}

// ---- Loader

void CScrollPanel::FreeFonts()
{
    // m_Fonts alone owns the fonts; m_FontsByNumber only points at them by number and is merely
    // emptied.
    for (CBitmapFont* pFont : m_Fonts)
        delete pFont;
    m_Fonts.SetSize(0);
    m_FontsByNumber.SetSize(0);
    m_FontColors.SetSize(0);
}

HRESULT CScrollPanel::LoadFonts(const CIniSection* pSection)
{
    FreeFonts();
    if (pSection == nullptr)
        return ERR_FAILED;
    int32_t count = pSection->GetInt("font_count", 0);
    for (int32_t n = 1; n <= count; ++n)
    {
        // Font n stays at index n - 1 of both lists, whatever fails: a number that cannot be kept ends
        // the list, so no later font moves down onto it.
        COLORREF color = 0;
        pSection->GetColor(FontKey(n, "_color").c_str(), &color);
        // A null entry reserves the number before the font is made. If the font cannot be created,
        // the entry stays null and later fonts keep their own numbers.
        int32_t number = m_FontsByNumber.Add(nullptr);
        if (number < 0)
            break;
        if (m_FontColors.Add(color) < 0)
        {
            // Takes the reserved entry back, so that the fonts and the colours stay equal in
            // length; LoadText checks only the length of the first.
            m_FontsByNumber.SetSize(number);
            break;
        }
        CBitmapFont* pFont = new (std::nothrow) CBitmapFont();
        if (pFont == nullptr)
            continue;
        if (m_Fonts.Add(pFont) < 0)
        {
            delete pFont;
            continue;
        }
        m_FontsByNumber[number] =
            LoadFontFromSection(g_pResourceManager, pFont, pSection, FontKey(n, "").c_str(),
                                FontKey(n, "_a").c_str(), FontKey(n, "_chars").c_str());
    }
    return S_OK;
}

HRESULT CScrollPanel::AddSubstitution(const WCHAR* key, const WCHAR* shown)
{
    if (key == nullptr || shown == nullptr)
        return ERR_FAILED;
    m_Substitutions.Add(CWStringPair(key, shown));
    return S_OK;
}

void CScrollPanel::ClearSubstitutions()
{
    m_Substitutions.SetSize(0);
}

// The window is listed in m_LoaderWindows, which makes the panel delete it even when the caller's
// items are kept. The counter also supplies the next id, so it must rise once for each window.
void CScrollPanel::AddLoaderItem(CWindow* pItem)
{
    m_LoaderWindows.Add(pItem);
    AddItem(pItem, 0);
    ++m_nLoaderItems;
}

CWindow* CScrollPanel::LoadText(const CIniSection& section, int32_t n, const int32_t type[8], int32_t cursor,
                                bool debug, bool wrap)
{
    CWString text;
    if (!section.GetString(Key(n, "_value").c_str(), &text))
        return nullptr;
    // A pair replaces the whole text, not a part of it. The loop goes on after a match, so pairs
    // can chain: with A to B followed by B to C, the text A ends as C.
    for (const CWStringPair& pair : m_Substitutions)
    {
        if (text == pair.m_strKey)
            text = pair.m_strShown;
    }
    CLabel* pLabel = new (std::nothrow) CLabel();
    if (pLabel == nullptr)
        return nullptr;
    // type holds the alignment at 1, the left edge at 2, the distance below the cursor at 3, the
    // width at 4, the height at 5 and the font number at 6. With the cursor at 40, a distance of 5
    // and a height of 20, the label runs from 45 to 65. A height of 0 or less asks for automatic
    // height.
    RECT rc = {type[2], type[3] + cursor, type[2] + type[4], type[3] + cursor + type[5]};
    DWORD style =
        (debug ? 0 : WND_COLORKEY) | (type[5] <= 0 ? LBL_AUTO_HEIGHT : 0) | (wrap ? LBL_WORD_WRAP : 0);
    int32_t font = type[6];
    // Font numbers start at 1. A number outside the list gives the label a null font and a colour
    // of 0.
    bool hasFont = font >= 1 && font <= m_FontsByNumber.GetSize();
    DWORD align = type[1] == 1 ? LBL_ALIGN_LEFT : type[1] == 2 ? LBL_ALIGN_RIGHT : LBL_ALIGN_CENTER;
    pLabel->CreateWithFont(SP_LOADER_FIRST_ID + m_nLoaderItems, &rc, this, style,
                           hasFont ? m_FontsByNumber[font - 1] : nullptr, text.GetString(), align,
                           hasFont ? m_FontColors[font - 1] : 0);
    return pLabel;
}

CWindow* CScrollPanel::LoadPicture(const CIniSection& section, int32_t n, const int32_t type[8],
                                   int32_t cursor)
{
    // A missing or zero image id makes no item, so the loader skips this number without moving the
    // cursor.
    DWORD imageId = section.GetDword(Key(n, "_value").c_str(), 0);
    if (imageId == 0)
        return nullptr;
    DWORD alphaId = section.GetDword(Key(n, "_value_a").c_str(), 0);
    CImageCtrl* pPicture = new (std::nothrow) CImageCtrl();
    if (pPicture == nullptr)
        return nullptr;
    // The rectangle gives only the corner and has no size of its own. The layout differs from that
    // of a text: the left edge is at 1 and the distance below the cursor at 2.
    RECT rc = {type[1], type[2] + cursor, type[1], type[2] + cursor};
    pPicture->CreateFromIds(SP_LOADER_FIRST_ID + m_nLoaderItems, &rc, this, WND_COLORKEY, imageId, alphaId,
                            PICTURE_SPEED);
    pPicture->RestartAnimations(1, type[4], type[3], 0);
    return pPicture;
}

// Replaces the loader's windows with those of the section. Items are numbered from 1 and stacked
// downwards, each offset from the bottom of the one before. A null section still clears the panel
// and returns ERR_FAILED.
HRESULT CScrollPanel::LoadFromSection(const CIniSection* pSection)
{
    // Items that belong to an owner (SPS_KEEP_ITEMS) are left to it.
    RemoveAll((m_nStyle & SPS_KEEP_ITEMS) ? FALSE : TRUE);
    // The ids start again from the first, which is possible because the earlier loader windows are
    // already gone.
    m_nLoaderItems = 0;
    if (pSection == nullptr)
        return ERR_FAILED;
    // The fonts are replaced only after RemoveAll has deleted the labels created with the old
    // ones. A section without fonts keeps those loaded earlier.
    if (pSection->GetInt("font_count", 0) > 0)
        LoadFonts(pSection);
    int32_t count = pSection->GetInt("item_count", 0);
    bool debug = pSection->GetBool("debug_mode", false);
    bool wrap = pSection->GetBool("word_wrap", false);
    int32_t cursor = 0;
    for (int32_t n = 1; n <= count; ++n)
    {
        // Zeroed for each item, so that values of the item before do not carry over; a kind other
        // than 1 or 2 is skipped.
        int32_t type[8] = {};
        pSection->GetInts8(Key(n, "_type").c_str(), type);
        CWindow* pItem = nullptr;
        if (type[0] == 1)
            pItem = LoadText(*pSection, n, type, cursor, debug, wrap);
        else if (type[0] == 2)
            pItem = LoadPicture(*pSection, n, type, cursor);
        if (pItem == nullptr)
            continue;
        AddLoaderItem(pItem);
        // The bottom is read from the finished window rather than from the settings, so a label
        // with automatic height counts with the height it has after creation.
        cursor = pItem->m_rcWindow.bottom;

        CWString link;
        if (!pSection->GetString(Key(n, "_link").c_str(), &link) || link.IsEmpty())
            continue;
        CButton* pButton = new (std::nothrow) CButton();
        if (pButton == nullptr)
            continue;
        // The link button covers the item's rectangle and is a loader item with its own id, so its
        // click falls into the range tested in OnMessage. Its text is the link that SendLink
        // passes on. The cursor does not move for it.
        pButton->CreateFromIds(SP_LOADER_FIRST_ID + m_nLoaderItems, &pItem->m_rcWindow, this, 0, 0, 0, 0, 0,
                               nullptr);
        pButton->SetText(link);
        AddLoaderItem(pButton);
    }
    // The new windows are measured once, after the last has been added, and the linked controls
    // get the new range.
    UpdateScrollInfo(TRUE, TRUE);
    return S_OK;
}
