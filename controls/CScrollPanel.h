// A window that holds item windows as its children, places each new item next to the one before, and
// scrolls all of them together: by held scroll buttons (slow at first, then fast), by targets, and by
// scroll controls that it keeps informed of the range and position. It can draw a background picture,
// and can build a page of texts, pictures and tappable links from a layout section.
#pragma once

#include "controls/ScrollRecord.h"
#include "core/base/CDynArray.h"
#include "core/base/CWStringPair.h"
#include "core/graphics/CBitmapFont.h"
#include "core/graphics/CSprite.h"
#include "core/settings/CIniSection.h"
#include "core/window/CWindow.h"

// Panel styles, beside the WND_* bits.
constexpr DWORD SPS_KEEP_ITEMS = 0x10; // the items' owner deletes them, not the panel
constexpr DWORD SPS_PIXEL_TEST =
    0x100; // a release over the background's key colour notifies MSG_VALUE_CHANGED

// Placement of a new item next to the item added before it (the lowest of these bits decides).
constexpr int32_t SPF_LEFT = 1;
constexpr int32_t SPF_ABOVE = 2;
constexpr int32_t SPF_RIGHT = 4;
constexpr int32_t SPF_BELOW = 8;

constexpr int32_t SCROLL_AXIS_VERTICAL = 0;
constexpr int32_t SCROLL_AXIS_HORIZONTAL = 1;
constexpr int32_t SCROLL_AXES = 2;

constexpr int32_t SCROLL_BUTTON_UP = 0;
constexpr int32_t SCROLL_BUTTON_DOWN = 1;
constexpr int32_t SCROLL_BUTTON_LEFT = 2;
constexpr int32_t SCROLL_BUTTON_RIGHT = 3;
constexpr int32_t SCROLL_BUTTONS = 4;

// AddItem's result for a null item.
constexpr DWORD SP_NO_ITEM = 512;
// The ids the loader gives its windows, one more for each.
constexpr DWORD SP_LOADER_FIRST_ID = 71535;

// How one axis scrolls while a button is held: pixels per drawn frame while the countdown (ticks) runs,
// pixels per drawn frame afterwards, and the countdown's start value.
struct ScrollSpeed
{
    int32_t nFirstStep;
    int32_t nLaterStep;
    int32_t nDelay;
    int32_t nCountdown;
};

class CScrollPanel : public CWindow
{
public:
    CScrollPanel();
    // Removes the items, deleting them unless the style has SPS_KEEP_ITEMS (the windows the loader made
    // are always deleted), and frees the fonts.
    ~CScrollPanel() override;

    // Performs the pending scroll and one step per held button, then draws the background.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Counts down the held buttons' delay; the background animates.
    HRESULT Tick(DWORD flags) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    // Scroll buttons, scroll controls and loader links; every other message goes on to the parent.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // The background by resource id (0: none). 0, or the sprite loader's failure; an id that no archive
    // delivers leaves the panel without background and returns 0.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                  DWORD backgroundId);
    // The same with a ready background (shared), or none.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pBackground);

    // Appends an item placed by the flags; 0 (also for an item already in the panel), SP_NO_ITEM for null.
    DWORD AddItem(CWindow* pItem, int32_t flags);
    // Inserts an item before the index, placed after the item before it; with shift the later placed
    // items follow it. A negative index, or with flags one at or past the end, appends.
    DWORD InsertItem(CWindow* pItem, int32_t index, int32_t flags, BOOL shift);
    CWindow* FindItem(DWORD id) const;
    CWindow* GetItem(int32_t index) const;
    int32_t GetItemCount() const { return m_Items.GetSize(); }
    // 0, or MR_NO_RECEIVER when no item has the id. The content rectangle stays.
    DWORD RemoveItem(DWORD id, BOOL deleteItem);
    void RemoveAll(BOOL deleteItems);

    // Button 0 up, 1 down, 2 left, 3 right; others are ignored (0).
    void SetScrollButtonId(int32_t button, int32_t id);
    int32_t GetScrollButtonId(int32_t button) const;
    void SetScrollControl(int32_t axis, int32_t id, CWindow* pControl);
    int32_t GetScrollControlId(int32_t axis) const;
    CWindow* GetScrollControl(int32_t axis) const;
    // Axis 0 vertical, 1 horizontal.
    void SetScrollSpeed(int32_t axis, int32_t firstStep, int32_t laterStep, int32_t delay);
    void GetScrollSpeed(int32_t axis, int32_t* pFirstStep, int32_t* pLaterStep, int32_t* pDelay) const;
    const ScrollRecord& GetScrollInfo(int32_t axis) const;
    int32_t GetScrollPos(int32_t axis) const { return GetScrollInfo(axis).nPos; }

    // The ranges from the content (recomputed from the items' rectangles with recompute); both positions
    // become 0 without moving the items. Without keep, a scroll to (0, 0) follows at the next draw.
    HRESULT UpdateScrollInfo(BOOL keep, BOOL recompute);
    // A scroll for the next draw.
    void ScrollTo(int32_t x, int32_t y);
    void SetScrollX(int32_t x);
    void SetScrollY(int32_t y);
    // Scrolls at once to the target, kept inside the ranges.
    void PerformScroll(int32_t x, int32_t y);
    // Scrolls an item that is out of sight (or, without partialOk, not wholly in sight) to the top. 1 when
    // the item exists, else 0.
    int32_t EnsureVisible(DWORD id, BOOL partialOk);
    void StopScrolling();
    CSprite* GetBackground() { return m_bHasBackground ? &m_Background : nullptr; }

    // The loader: fonts "font_%d" (with "_a", "_chars", "_color") for 1 to "font_count".
    HRESULT LoadFonts(const CIniSection* pSection);
    // Texts, pictures and links from the keys "item_count", "debug_mode", "word_wrap" and, per item,
    // "%d_type", "%d_value", "%d_value_a" and "%d_link".
    HRESULT LoadFromSection(const CIniSection* pSection);
    // A text item equal to key shows shown instead. ERR_FAILED when either is null.
    HRESULT AddSubstitution(const WCHAR* key, const WCHAR* shown);
    void ClearSubstitutions();
    void FreeFonts();

    CDynArray<CWindow*> m_Items;
    CDynArray<int32_t> m_LayoutFlags; // parallel to m_Items
    RECT m_rcContent;
    SIZE m_szContent;
    SIZE m_szAverageItem;
    CSprite m_Background;
    BOOL m_bHasBackground;
    DWORD m_nBackgroundId; // 0xFFFFFFFF when shared from a ready sprite
    COLORREF m_crColorKey;
    BOOL m_bPixelTest;
    int32_t m_nScrollButtonId[SCROLL_BUTTONS];
    int32_t m_nScrollControlId[SCROLL_AXES];
    CWindow* m_pScrollControl[SCROLL_AXES]; // not owned
    BOOL m_bPressed[SCROLL_BUTTONS];
    ScrollSpeed m_VerticalSpeed;
    ScrollSpeed m_HorizontalSpeed;
    ScrollRecord m_ScrollInfo[SCROLL_AXES]; // vertical, horizontal
    BOOL m_bScrollPending;
    POINT m_ptScrollTarget;
    CDynArray<CBitmapFont*> m_Fonts;         // owned
    CDynArray<CBitmapFont*> m_FontsByNumber; // from number 1; null where the font did not load
    CDynArray<COLORREF> m_FontColors;
    CDynArray<CWStringPair> m_Substitutions;
    int32_t m_nLoaderItems;

private:
    ScrollSpeed& Speed(int32_t axis);
    const ScrollSpeed& Speed(int32_t axis) const;
    // The rectangle an item gets next to the previous one.
    static RECT Place(const RECT& rcItem, const RECT& rcPrevious, int32_t flags);
    void GrowContent(const RECT& rc);
    void Insert(int32_t index, CWindow* pItem, int32_t flags);
    // Takes the item out of the panel; deletes it when asked or when the loader made it.
    void Release(CWindow* pItem, BOOL deleteItem);
    void PerformPending();
    int32_t ButtonIndex(MSGPARAM id) const;
    int32_t ControlAxis(MSGPARAM id) const;
    DWORD SendLink(CWindow* pSender);
    // Appends a loader window as an item and counts it.
    void AddLoaderItem(CWindow* pItem);
    CWindow* LoadText(const CIniSection& section, int32_t n, const int32_t type[8], int32_t cursor,
                      bool debug, bool wrap);
    CWindow* LoadPicture(const CIniSection& section, int32_t n, const int32_t type[8], int32_t cursor);

    CDynArray<CWindow*> m_LoaderWindows; // windows the loader made and the panel deletes
};
