/*
 * Turns taps on rectangles laid over a picture into characters, virtual keys or a change of the
 * shown variant. A creator opens the window and takes the picture, then AddRow supplies the rows.
 * OnPenDown records the key that was hit, and OnPenUp has Act work from that record. m_nVariant
 * ties the parts together: its low bit is the case and the rest the layout, and it picks both the
 * frame drawn and the byte sent.
 */
#include "controls/CKeyboardCtrl.h"

#include "core/base/CodePage.h"
#include "core/resources/CResourceManager.h"
#include "platform/kit/CKitInput.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int32_t KEY_SOUND_VOLUME = 30;
constexpr LONG DARKEN_OPACITY = 127;

RECT Offset(const RECT& rc, LONG dx, LONG dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}
} // namespace

CKeyboardCtrl::CKeyboardCtrl()
    : m_bImageLoaded(FALSE), m_nImageId(0), m_nVariant(0), m_nVariantCount(0), m_bShift(FALSE), m_rcShift{},
      m_bCaps(FALSE), m_rcCaps{}, m_bKeyPressed(FALSE), m_rcPressed{}, m_pPressedKey(nullptr)
{
}

CKeyboardCtrl::~CKeyboardCtrl()
{
    // Tells a watch still on the stack in Act that the object is gone, so that Act and OnPenUp
    // return without touching members.
    CDeletionWatch::MarkDeleted(m_pWatch);
    FreeRows();
}

// ---- Creation and rows

void CKeyboardCtrl::Open(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, int32_t variantCount)
{
    CWindow::Create(id, prc, pParent, style);
    m_nVariant = 0;
    m_nVariantCount = variantCount;
    m_bShift = m_bCaps = m_bKeyPressed = FALSE;
}

// Needs the picture in place, as it may read its size. An empty rectangle keeps its top left
// corner: at (10, 20) an 80 x 30 picture makes it (10, 20, 90, 50).
void CKeyboardCtrl::SizeToPicture()
{
    // One frame per variant: it does not animate.
    m_Image.SetAnimation(0, 1, 1, 0, 0);
    if (m_rcWindow.left >= m_rcWindow.right || m_rcWindow.top >= m_rcWindow.bottom)
    {
        SIZE size = m_Image.GetSize();
        m_rcWindow.right = m_rcWindow.left + size.cx;
        m_rcWindow.bottom = m_rcWindow.top + size.cy;
    }
}

// A picture that cannot be found or loaded is not reported: m_bImageLoaded is not set, Draw skips
// the picture, and the keys still work.
HRESULT CKeyboardCtrl::CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD imageId,
                                     int32_t variantCount)
{
    Open(id, prc, pParent, style, variantCount);
    if (g_pResourceManager == nullptr)
        return S_OK;
    CResourceArchive* pArchive = g_pResourceManager->FindArchive(imageId);
    if (pArchive != nullptr && SUCCEEDED(m_Image.LoadArchive(pArchive, imageId)))
    {
        m_bImageLoaded = TRUE;
        m_nImageId = imageId;
    }
    SizeToPicture();
    return S_OK;
}

HRESULT CKeyboardCtrl::CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                        const CSprite* pImage, int32_t variantCount)
{
    Open(id, prc, pParent, style, variantCount);
    if (pImage != nullptr)
    {
        m_Image = *pImage;
        m_bImageLoaded = m_Image.GetFrameCount() > 0;
        m_nImageId = 0xFFFFFFFF;
    }
    SizeToPicture();
    return S_OK;
}

// Keeps the key pointer, not a copy, so the table must outlive the row. A null table or a negative
// count gives a row without keys.
int32_t CKeyboardCtrl::AddRow(const RECT& rc, const KeyDef* pKeys, int32_t count)
{
    KeyRow* pRow = new (std::nothrow) KeyRow{rc, pKeys, pKeys != nullptr ? std::max(count, 0) : 0};
    if (pRow == nullptr)
        return 0;
    if (m_Rows.Add(pRow) < 0)
    {
        delete pRow;
        return 0;
    }
    return 1;
}

// Also drops the pressed key, because m_pPressedKey points into the table of a row that is going
// away.
void CKeyboardCtrl::FreeRows()
{
    for (KeyRow* pRow : m_Rows)
        delete pRow;
    m_Rows.SetSize(0);
    m_bKeyPressed = FALSE;
    m_pPressedKey = nullptr;
}

HRESULT CKeyboardCtrl::LoadKeySound(DWORD resourceId)
{
    return m_KeySound.LoadSound(resourceId, FALSE);
}

void CKeyboardCtrl::KeySpan(const KeyRow& row, int32_t index, LONG* pStart, LONG* pEnd)
{
    // 64 bits keep the products below from overflowing. Keys of 50, 50 and 100 in a row from 0 to
    // 100 total 200, so key 1 spans 50 * 100 / 200 = 25 to 100 * 100 / 200 = 50.
    int64_t before = 0, total = 0;
    for (int32_t i = 0; i < row.nCount; ++i)
    {
        if (i < index)
            before += row.pKeys[i].nWidth;
        total += row.pKeys[i].nWidth;
    }
    int64_t width = (int64_t)row.rc.right - row.rc.left;
    int64_t own = row.pKeys[index].nWidth;
    if (width >= total || total <= 0)
    {
        *pStart = (LONG)(row.rc.left + before);
        *pEnd = (LONG)(row.rc.left + before + own);
        return;
    }
    *pStart = (LONG)(row.rc.left + before * width / total);
    *pEnd = (LONG)(row.rc.left + (before + own) * width / total);
}

// ---- Stylus

HRESULT CKeyboardCtrl::OnPenDown(int x, int y, const POINT*)
{
    if (!m_bVisible)
        return ERR_FAILED;
    m_bKeyPressed = FALSE;
    for (const KeyRow* pRow : m_Rows)
    {
        const RECT& rc = pRow->rc;
        if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
            continue;
        for (int32_t i = 0; i < pRow->nCount; ++i)
        {
            LONG start, end;
            KeySpan(*pRow, i, &start, &end);
            // Neighbours share a column, as one key's end is the next one's start; the first match
            // wins, so it goes to the left key.
            if (x >= start && x <= end)
            {
                m_rcPressed = RECT{start, rc.top, end, rc.bottom};
                m_pPressedKey = pRow->pKeys[i].chars;
                SetCapture(this);
                m_bKeyPressed = TRUE;
                return S_OK;
            }
        }
    }
    return S_OK;
}

void CKeyboardCtrl::NextLayout()
{
    // The tables hold two layouts; without variants the case alone is kept.
    int32_t limit = std::min(m_nVariantCount, KBD_TABLE_VARIANTS);
    // Adding 2 leaves the case bit alone: with a limit of 4, variant 1 goes to 3 and then to 5 % 4
    // = 1.
    m_nVariant += 2;
    if (m_nVariant >= limit)
        m_nVariant = limit > 0 ? m_nVariant % limit : m_nVariant % 2;
}

bool CKeyboardCtrl::Act(const BYTE* pKey)
{
    int32_t variant = std::clamp(m_nVariant, 0, KBD_TABLE_VARIANTS - 1);
    // Both bytes come from the current layout's pair: variant 3 reads bytes 2 and 3. The
    // lower-case byte alone decides the kind of key, so a command key gives the same command in
    // either case.
    BYTE lower = pKey[variant & ~1];
    BYTE command = pKey[(variant & ~1) + 1];
    if (lower != 0)
    {
        // The receiver may delete the keyboard, so the watch is asked before the shift state is
        // touched.
        CDeletionWatch watch(m_pWatch);
        DispatchChar(AnsiToWideChar(pKey[variant]), 0);
        if (watch.Deleted())
            return false;
        // Shift lasts for one character. With caps-lock on, the case goes from 1 to 0 at shift and
        // back to 1 here.
        if (m_bShift)
        {
            ToggleCase();
            m_bShift = FALSE;
        }
        return true;
    }
    switch (command)
    {
    case KBD_CMD_NEXT_LAYOUT:
        NextLayout();
        break;
    case KBD_CMD_SHIFT:
        ToggleCase();
        m_bShift = !m_bShift;
        m_rcShift = m_rcPressed;
        break;
    case KBD_CMD_CAPS:
        ToggleCase();
        m_bCaps = !m_bCaps;
        m_rcCaps = m_rcPressed;
        break;
    default: {
        KitKeyList keys = {};
        CKitInput().GetKeyList(&keys);
        CDeletionWatch watch(m_pWatch);
        DispatchKeyDown(command, &keys);
        if (watch.Deleted())
            return false;
        DispatchKeyUp(command, &keys);
        if (watch.Deleted())
            return false;
        break;
    }
    }
    return true;
}

HRESULT CKeyboardCtrl::OnPenUp(int, int, const POINT*)
{
    if (!m_bVisible)
        return ERR_FAILED;
    if (m_bKeyPressed && m_pPressedKey != nullptr)
    {
        // Cleared before Act, which may delete the keyboard. m_rcPressed stays as it was, for Act
        // to copy as the shift or caps-lock rectangle.
        m_bKeyPressed = FALSE;
        m_KeySound.PlaySound(1, KEY_SOUND_VOLUME);
        if (!Act(m_pPressedKey))
            return S_OK;
    }
    SetCapture(nullptr);
    return S_OK;
}

// Losing the stylus to another window or to none cancels the press, so a later pen-up sends
// nothing.
void CKeyboardCtrl::OnCaptureLost(CWindow* pNewCapture)
{
    if (pNewCapture != this)
        m_bKeyPressed = FALSE;
}

// ---- Drawing

void CKeyboardCtrl::Draw(CGameSurface* pSurface, int x, int y, DWORD)
{
    if (!m_bVisible)
        return;
    LONG ox = x + std::max<LONG>(m_rcWindow.left, 0);
    LONG oy = y + std::max<LONG>(m_rcWindow.top, 0);
    if (m_bImageLoaded)
    {
        int32_t frame = m_nVariant >= 0 && m_nVariant < m_Image.GetFrameCount() ? m_nVariant : -1;
        // An opacity of 0 means no opacity effect at all, not an invisible picture.
        DWORD flags = (m_bColorKeyed ? KIT_BLT_KEYSRC : 0) | (m_nOpacity != 0 ? KIT_BLT_OPACITY : 0);
        KitEffect effect = {0, (LONG)m_nOpacity, 0, {0, 0}};
        m_Image.Draw(pSurface, frame, ox, oy, &m_rcClip, flags, m_nOpacity != 0 ? &effect : nullptr);
    }
    KitEffect dark = {0, DARKEN_OPACITY, 0, {0, 0}};
    for (auto [on, rc] : {std::pair{m_bKeyPressed, m_rcPressed}, {m_bShift, m_rcShift}, {m_bCaps, m_rcCaps}})
    {
        if (!on)
            continue;
        RECT moved = Offset(rc, ox, oy);
        pSurface->FillRect(&moved, 0, KIT_FILL_OPACITY, &dark);
    }
}
