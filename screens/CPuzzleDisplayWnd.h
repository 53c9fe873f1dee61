// The screen between two levels of a puzzle set: "loading level N" once its button has come in, then,
// after "onScreenDelay" or a tap, the command to start the next level (or, when the set has none, the
// command that the set is done, with the score). It refuses to open when the set has no next level.
#pragma once

#include "controls/CLabel.h"
#include "core/base/CDynArray.h"
#include "core/graphics/CBitmapFont.h"
#include "screens/CGamePopup.h"

constexpr int32_t IDC_PUZZLE_DSP_INFO = 18001;
constexpr DWORD IDC_LOADING_TEXT = 79867;

class CPuzzleDisplayWnd : public CGamePopup
{
public:
    CPuzzleDisplayWnd() = default;
    ~CPuzzleDisplayWnd() override;

    // ERR_FAILED, creating nothing, when the set has no next level; else 0.
    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The popup's drawing; the text once the button is in, then the command on every frame once the
    // delay has passed or the screen was tapped.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    HRESULT OnPenDown(int x, int y, const POINT* pReceived) override;
    // The popup's keys, then "onScreenDelay", the text font ("font", "font_a") and "outtxt_rect".
    void LoadSettings(const char* sectionName) override;

    // The label "loading level N" with N the number of the next level from 1. Returns 0.
    virtual HRESULT AddLoadingText();
    // Whether the layout holds the section "<set>_<level + 1>".
    virtual bool NextLevelExists() const;

    int32_t m_nOnScreenDelay = 0;
    BOOL m_bTapped = FALSE;
    BOOL m_bTextPending = FALSE;
    CBitmapFont* m_pTextFont = nullptr; // owned
    CDynArray<CLabel*> m_Labels;        // owned
    RECT m_rcText = {};
};
