// One wheel of the score counter: where it is drawn, where it stands and rolls to on the digit strip,
// and the full turns it has already handed on to the next higher wheel.
#pragma once

#include "platform/Types.h"

class CDigitWheel
{
public:
    RECT m_rc = {};          // where the wheel is drawn
    double m_dPos = 0;       // position on the digit strip, pixels
    double m_dTarget = 0;    // where it stops
    double m_dSpeed = 0;     // pixels per drawn frame, before the counter's multiplier
    int32_t m_nOldTurns = 0; // full turns handed on
};
