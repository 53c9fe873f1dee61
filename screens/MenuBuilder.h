// The way every popup screen builds itself: the popup, its menu name, its layout section, its buttons in
// a fixed order and, for most screens, the menu state file; and the text labels screens add later.
#pragma once

#include "controls/CLabel.h"
#include "controls/CPopupWnd.h"
#include "core/base/CDynArray.h"

#include <vector>

// One button of a screen: its layout section, id, command, whether it is shown and whether it comes in
// after the one before it.
struct SMenuButton
{
    const char* pszSection;
    int32_t nId;
    int32_t nCommand;
    BOOL bVisible;
    BOOL bStaggered;
};

struct SMenuSpec
{
    const WCHAR* pszMenuName;
    const char* pszSection;
    DWORD nButtonStyle;
    bool bLoadState;
};

// CreatePopup, the menu name, LoadSettings, the buttons in order and, when asked, LoadState.
void BuildMenu(CPopupWnd* pPopup, DWORD id, const RECT* prc, CWindow* pParent, DWORD style,
               const SMenuSpec& spec, const std::vector<SMenuButton>& buttons);

// Whether every button of the popup is in its released state: the opening has ended.
bool AllButtonsReleased(const CPopupWnd& popup);

// A left-aligned label in colour 0 with the font (colour-keyed), appended to the list that owns it. False
// when out of memory.
bool AppendLabel(CDynArray<CLabel*>& labels, CWindow* pParent, DWORD id, const RECT& rc, CBitmapFont* pFont,
                 const WCHAR* text);
// Deletes the labels and empties the list.
void DeleteLabels(CDynArray<CLabel*>& labels);
