// The base of every menu and dialog screen: a background shared by all popups, up to three decoration
// pictures (a head and two ropes), and a list of buttons that appear one after another when the popup
// opens and send their commands to the popup's parent once their pressed animation has played. A popup
// can ask to be closed after a time or on a tap, and keeps which of its buttons are shown in a small
// settings file named after its menu in the program folder.
#pragma once

#include "controls/CPopupButton.h"
#include "core/base/CDynArray.h"
#include "core/base/CWString.h"
#include "core/graphics/CSprite.h"
#include "core/window/CWindow.h"

// Sent to the parent by NotifyOpened.
constexpr DWORD CMD_POPUP_OPENED = 10008;

// Style bits every popup button gets beside the popup's own button style: colour-keyed, notifies the
// end of its animations, clicks on pen-up in any state.
constexpr DWORD POPUP_BUTTON_STYLE = WND_COLORKEY | BS_NOTIFY_ANIM_END | BS_CLICK_ON_RELEASE;

class CPopupWnd : public CWindow
{
public:
    CPopupWnd();
    // Saves the menu state, deletes the buttons, and frees the shared background with the last popup.
    ~CPopupWnd() override;

    // Counts the drawn frame, runs the opening of the buttons and draws the background and decorations.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // Sends the close command on every tick once the show time has passed.
    HRESULT Tick(DWORD flags) override;
    // With close-on-tap sends the close command; a press on the popup itself goes no further (0).
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    // A button's click presses it again with the click sound; the end of its pressed animation sends its
    // command. Always MR_UNHANDLED.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;

    // Create, then the hooks InitPopup, LoadSounds and PlayMenuMusic; the button style is kept for
    // AddButton. Returns 0.
    virtual HRESULT CreatePopup(DWORD id, const RECT* prc, CWindow* pParent, DWORD style, DWORD buttonStyle);
    // A hidden button from the layout section (a missing section counts as empty), appended to the
    // buttons. The first button appears at "ButtonsShowDelayTicks", each later one with the one before,
    // BetweenButtonsTicks later when staggered. The button, or null when out of memory.
    virtual CPopupButton* AddButton(const char* sectionName, int32_t id, int32_t command, BOOL visible,
                                    BOOL staggered);
    // The popup's keys from the layout section (a missing section counts as empty); the shared background
    // only while there is none.
    virtual void LoadSettings(const char* sectionName);
    // Frees the shared background (the next popup to load its settings loads it again).
    virtual void ReleaseBackground();
    // The first button with that id, or null.
    virtual CPopupButton* FindButton(int32_t id);
    virtual void LoadSounds();
    virtual void InitPopup();
    // The menu music, looping.
    virtual void PlayMenuMusic();
    // CMD_POPUP_OPENED to the parent.
    virtual void NotifyOpened();
    virtual void SetCloseCommand(int32_t command);

    // The menu state file: the program folder, the menu name and ".ino". ERR_FAILED without a program
    // folder or a menu name, or when the file cannot be read or names another menu; buttons without a
    // section in the file keep their flag.
    HRESULT LoadState();
    // Writes the shown flags of the buttons (through a temporary file; what is in the way of the file, a
    // folder, a pipe, a socket, a device or a link to one, is put aside). ERR_FAILED without a program
    // folder or a menu name (nothing is written) or when the save fails, E_OUTOFMEMORY when the file
    // cannot be built.
    HRESULT SaveState();
    // The path of the menu state file.
    CWString StatePath() const;

    CSprite m_LeftRope;
    CSprite m_LeftRopeMask;
    RECT m_rcLeftRope;
    CSprite m_RightRope;
    CSprite m_RightRopeMask;
    RECT m_rcRightRope;
    CSprite m_Head;
    CSprite m_HeadMask;
    RECT m_rcHead;
    CDynArray<CPopupButton*> m_Buttons; // owned, in the order they were added
    int32_t m_nDrawnFrames;
    int32_t m_nMaxShowDelay;
    int32_t m_nButtonsShowDelay;
    int32_t m_nBetweenButtons;
    CWString m_sMenuName;
    int32_t m_nShowTime; // in drawn frames; 0 or less: never closes by time
    BOOL m_bCloseOnTap;
    int32_t m_nCloseCommand;
    DWORD m_nButtonStyle;

private:
    // A button's picture of a state set to play once from the start, keeping speed and step.
    static void PlayOnce(CPopupButton* pButton, int32_t state);
    // Shows or hides the buttons by their flags once the opening has ended.
    void FollowWantedVisibility();
};

// The background shared by every popup (owned by the popup family); null when not loaded.
extern CSprite* g_pPopupBackground;
// Popups constructed and not yet destroyed.
extern int32_t g_nPopupCount;
