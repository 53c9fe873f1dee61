// The name entry after a game whose score enters its table: a name field of up to five letters or digits
// typed on an on-screen keyboard (or the device's keys), an OK button and a decorative button. The
// manager sets the score and the game type and takes the name once OK has been pressed.
#pragma once

#include "controls/CEditBox.h"
#include "controls/CKeyboardCtrl.h"
#include "controls/KeyboardLayout.h"
#include "core/base/CWString.h"
#include "core/graphics/CBitmapFont.h"
#include "screens/CGamePopup.h"

constexpr DWORD IDC_ADDHS_EDIT = 16501;
constexpr DWORD IDC_ADDHS_KEYBOARD = 16502;
constexpr int32_t IDC_ADDHS_OK = 16503;
constexpr int32_t IDC_ADDHS_UNDER = 16504;

// The name that an empty entry gives.
extern const WCHAR NO_NAME[];

// Ticks, from the one in which the entry is whole (every button has come in), in which the device's
// Enter confirms nothing: a second at the game's 30 ticks a second, so that the Enter of a player who
// shoots with it does not skip the entry before it has been seen.
constexpr int32_t ADDHS_ENTER_WAIT_TICKS = 30;

class CAddHighScoreWnd : public CGamePopup
{
public:
    CAddHighScoreWnd() = default;
    // Gives the input focus back to the parent.
    ~CAddHighScoreWnd() override;

    // The buttons, the keyboard with its five rows and the name field, which takes the focus. Returns 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // A press on OK, or Enter (the device's or the on-screen keyboard's) in the name field, takes the
    // name; Enter also presses OK (its end sends CMD_ADDHS_OK). The device's Enter (its key or its
    // character) counts only once the wait after the entry is whole has passed; before that it does
    // nothing at all. The name field hears only keys pressed while it has the focus, and key repeats
    // never reach it: an Enter held since then confirms nothing until it is pressed again. Everything
    // else as every popup.
    DWORD OnMessage(DWORD msg, MSGPARAM value, MSGPARAM extra) override;
    // Counts the ticks since the entry is whole, up to the wait; then as every popup.
    HRESULT Tick(DWORD flags) override;
    // The popup's keys, then the name font, the keyboard picture and the rectangles.
    void LoadSettings(const char* sectionName) override;

    // The name taken; "no name" when it is empty. The score and the game type are the base's.
    virtual CWString GetName();

    CBitmapFont m_EditFont;
    CEditBox m_EditBox;
    RECT m_rcEdit = {};
    DWORD m_nKeyboardImage = 0;
    CKeyboardCtrl m_Keyboard;
    RECT m_rcKeyboard = {};
    RECT m_rcKeyRows[KEYBOARD_ROW_COUNT] = {};
    CWString m_strName;
    // Ticks since the entry is whole, counted up to ADDHS_ENTER_WAIT_TICKS.
    int32_t m_nTicksWhole = 0;

private:
    // Whether the wait for the device's Enter has passed.
    bool TakesDeviceEnter() const { return m_nTicksWhole >= ADDHS_ENTER_WAIT_TICKS; }
};
