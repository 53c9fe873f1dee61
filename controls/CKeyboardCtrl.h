// The on-screen keyboard: one picture with a frame per variant (lower and upper case of each layout) and
// rows of keys laid over it. A tap on a key sends its character to the window with the keyboard focus,
// sends a virtual key as a key-down and key-up, or works the keyboard's shift, caps-lock and layout
// keys. The pressed key and the active shift and caps-lock keys are darkened.
#pragma once

#include "controls/CDeletionWatch.h"
#include "core/base/CDynArray.h"
#include "core/graphics/CSprite.h"
#include "core/sound/CSoundItem.h"
#include "core/window/CWindow.h"

// Commands of a command key (a key whose lower-case byte for the layout is 0); any other command is a
// virtual key sent as a key-down and a key-up.
constexpr BYTE KBD_CMD_NEXT_LAYOUT = 2;
constexpr BYTE KBD_CMD_SHIFT = 16;
constexpr BYTE KBD_CMD_CAPS = 20;

// The variants a key table holds: lower and upper case of two layouts.
constexpr int32_t KBD_TABLE_VARIANTS = 4;

// One key of a static key table.
struct KeyDef
{
    int32_t nWidth;
    // Layout 0 lower and upper case, layout 1 lower and upper case, in the code page.
    BYTE chars[KBD_TABLE_VARIANTS];
    int32_t nReserved;
};

// One row of keys (owned by the keyboard; the keys are static). The keys start at the rectangle's left
// edge and follow one another by their widths.
struct KeyRow
{
    RECT rc; // in the keyboard's own coordinates
    const KeyDef* pKeys;
    int32_t nCount;
};

class CKeyboardCtrl : public CWindow
{
public:
    CKeyboardCtrl();
    ~CKeyboardCtrl() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Presses the key under the point and takes the stylus; handled (0) also when no key is hit.
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    // The pressed key acts, wherever the stylus is lifted; the stylus is let go.
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    void OnCaptureLost(CWindow* pNewCapture) override;

    // The picture by resource id, one frame per variant; an empty rectangle takes the picture's size.
    // Returns 0.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD imageId,
                                  int32_t variantCount);
    // The same with a ready picture, whose frames are shared. Returns 0.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pImage, int32_t variantCount);

    // 1, or 0 when the row cannot be allocated.
    int32_t AddRow(const RECT& rc, const KeyDef* pKeys, int32_t count);
    void FreeRows();
    HRESULT LoadKeySound(DWORD resourceId);
    CSprite* GetImageSprite() { return m_bImageLoaded ? &m_Image : nullptr; }

    // The columns of a row's key, both ends part of it. A row at least as wide as its keys keeps their
    // widths; a narrower one shares its width out in proportion (the last key ends at the right edge).
    static void KeySpan(const KeyRow& row, int32_t index, LONG* pStart, LONG* pEnd);

    BOOL m_bImageLoaded;
    DWORD m_nImageId;
    CSprite m_Image;
    int32_t m_nVariant; // 2 x layout + case (0 lower, 1 upper): the frame shown and the character used
    int32_t m_nVariantCount;
    BOOL m_bShift;
    RECT m_rcShift;
    BOOL m_bCaps;
    RECT m_rcCaps;
    CDynArray<KeyRow*> m_Rows; // owned
    BOOL m_bKeyPressed;
    RECT m_rcPressed;
    const BYTE* m_pPressedKey; // the pressed key's characters
    CSoundItem m_KeySound;

private:
    void Open(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, int32_t variantCount);
    void SizeToPicture();
    void ToggleCase() { m_nVariant ^= 1; }
    void NextLayout();
    // Runs the key's action; false when a receiver deleted the keyboard.
    bool Act(const BYTE* pKey);

    CDeletionWatch* m_pWatch = nullptr;
};
