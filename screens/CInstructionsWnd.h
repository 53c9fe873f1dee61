// The instructions: the help picture in a scroll panel that the up and down buttons scroll, a row of
// page buttons that change nothing, and a back button. The picture shows once the buttons have come in.
#pragma once

#include "controls/CImageCtrl.h"
#include "controls/CPopupWnd.h"
#include "controls/CScrollPanel.h"

constexpr int32_t IDC_INSTRUCTIONS_UP = 18501;
constexpr int32_t IDC_INSTRUCTIONS_PAGE1 = 18502;
constexpr int32_t IDC_INSTRUCTIONS_PAGE2 = 18503;
constexpr int32_t IDC_INSTRUCTIONS_PAGE3 = 18504;
constexpr int32_t IDC_INSTRUCTIONS_DOWN = 18505;
constexpr int32_t IDC_INSTRUCTIONS_BACK = 18506;
constexpr DWORD IDC_INSTRUCTIONS_SCROLL = 18700;
constexpr DWORD IDC_INSTRUCTIONS_IMAGE = 18701;

class CInstructionsWnd : public CPopupWnd
{
public:
    CInstructionsWnd() = default;
    // The help picture leaves the panel first: the panel does not outlive it holding it.
    ~CInstructionsWnd() override;

    HRESULT Create(DWORD id, const RECT* prc, CWindow* pParent, DWORD style) override;
    // The popup's drawing; the panel once every button has come in; then the up and down buttons never
    // stay pressed.
    void Draw(CGameSurface* pSurface, int x, int y, DWORD user) override;
    // The popup's keys, then "scroll_rect".
    void LoadSettings(const char* sectionName) override;

    virtual HRESULT ShowContent();

    BOOL m_bContentHidden = TRUE;
    CScrollPanel m_ScrollPanel;
    RECT m_rcScroll = {};
    CImageCtrl m_HelpImage; // an item of the panel, destroyed before it
};
