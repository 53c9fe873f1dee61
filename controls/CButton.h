// The image button: four states, each shown by its own animated picture, that turns stylus taps into
// the notifications MSG_PRESSED, MSG_RELEASED, MSG_CLICKED and MSG_ANIM_DONE.
#pragma once

#include "controls/CDeletionWatch.h"
#include "controls/CStateImages.h"
#include "core/settings/CIniSection.h"
#include "core/sound/CSoundItem.h"
#include "core/window/CWindow.h"

// Button states: index of the state's pictures.
constexpr int32_t BST_DISABLED = 0;  // shown, not pressable
constexpr int32_t BST_APPEARING = 1; // passes on to BST_RELEASED when its animation ends
constexpr int32_t BST_RELEASED = 2;  // the only state that takes a press
constexpr int32_t BST_PRESSED = 3;
constexpr int32_t BUTTON_STATES = 4;

// Button styles, beside the WND_* bits.
constexpr DWORD BS_PIXEL_TEST = 0x100;       // taps on the state's key colour are swallowed
constexpr DWORD BS_NOTIFY_ANIM_END = 0x200;  // MSG_ANIM_DONE whenever the state's animation ends
constexpr DWORD BS_DEFERRED_CLICK = 0x400;   // the click comes when the pressed animation ends
constexpr DWORD BS_CLICK_ON_RELEASE = 0x800; // pen-up clicks in any state
constexpr DWORD BS_LOAD_ON_DEMAND = 0x1000;  // only the current state's pictures stay loaded

class CButton : public CWindow
{
public:
    CButton();
    ~CButton() override;

    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT Tick(DWORD flags) override;
    void OnKeyDown(int key, DWORD vk) override;
    void OnKeyUp(int key, DWORD vk) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenUp(int x, int y, const POINT* pReceived) override;
    HRESULT OnPenDblClick(int x, int y, const POINT* pReceived) override;
    void OnCaptureLost(CWindow* pNewCapture) override;
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Four picture ids in state order (0 = none), no alpha pictures; anim may be null. Returns 0.
    virtual HRESULT CreateFromIds(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD disId,
                                  DWORD appId, DWORD relId, DWORD presId, const AnimParams* anim);
    // Four ready sprites in state order (null = none), shared. Returns 0.
    virtual HRESULT CreateFromImages(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                     const CSprite* pDis, const CSprite* pApp, const CSprite* pRel,
                                     const CSprite* pPres, const AnimParams* anim);
    // From a section of the layout settings; a null rectangle reads "rect". E_INVALIDARG without a
    // section (nothing is created), else 0.
    virtual HRESULT CreateFromSection(DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
                                      const CIniSection* pSection);

    // A state of 4 or more is taken as 0; with restart its pictures start again from frame 0.
    void SetState(int32_t state, BOOL restart);
    void SetButtonState(int32_t state, BOOL restart) { SetState(state, restart); }
    int32_t GetState() const { return m_nState; }
    // The state's sprites (null for a state out of range).
    CSprite* GetStateSprite(int32_t state);
    CSprite* GetStateAlphaSprite(int32_t state);
    HRESULT SetPressSound(DWORD resourceId);

    CStateImages m_StateImages[BUTTON_STATES];
    int32_t m_nState;
    BOOL m_bPixelTest;
    CSoundItem m_PressSound;
    BOOL m_bClickPending;
    CWindow* m_pPrevCapture; // not owned

protected:
    // Steps shared by the creators: the window, then (after the states are loaded) the first state and
    // the size.
    void CreateWindow(DWORD id, const RECT* prc, CWindow* pParent, DWORD style);
    void FinishCreate();
    // Whether the pixel of the current state's image at the point is its key colour.
    bool IsTransparentAt(int x, int y) const;
    // A notification to the listener or the parent; false when its receiver deleted this button.
    bool Send(DWORD msg, MSGPARAM value);
    // Notes the stylus press in progress when it comes down on the button while it is visible.
    void NotePress();
    // Whether the press in progress came down on the button while it was visible: only its release
    // may click it, not one of a press begun before the button was made or shown under the stylus.
    bool IsOwnPress() const;

    CDeletionWatch* m_pWatch = nullptr;
    DWORD m_nPressSeen = 0; // the last stylus press that came down on the button while it was visible
};
