// A button of a popup window: an image button that knows the command it stands for, the drawn frame at
// which it appears while the popup opens, whether it is to be shown, and whether a click plays the
// click sound.
#pragma once

#include "controls/CButton.h"

class CPopupButton : public CButton
{
public:
    CPopupButton() = default;

    int32_t m_nButtonId = 0; // equal to m_nID; names its section in the menu state file
    int32_t m_nCommand = 0;  // sent to the popup's parent once the button has been clicked
    int32_t m_nShowDelay = 0;
    BOOL m_bWantVisible = FALSE;
    BOOL m_bPlaySound = FALSE;
};
