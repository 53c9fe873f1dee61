// Where a key of the on-screen keyboard lies on the screen, for taps in tests.
#pragma once

#include "controls/CKeyboardCtrl.h"

// The middle of the key that types ch in the keyboard's current case, or of its Enter key for '\r'.
// False when no key has it.
inline bool KeyPoint(CKeyboardCtrl& keyboard, BYTE ch, POINT* pt)
{
    for (const KeyRow* pRow : keyboard.m_Rows)
        for (int32_t i = 0; i < pRow->nCount; ++i)
        {
            const BYTE* chars = pRow->pKeys[i].chars;
            if (ch == '\r' ? !(chars[0] == 0 && chars[1] == 0x13) : chars[keyboard.m_nVariant] != ch)
                continue;
            LONG start, end;
            CKeyboardCtrl::KeySpan(*pRow, i, &start, &end);
            RECT rc = {start, pRow->rc.top, end, pRow->rc.bottom};
            keyboard.RectToScreen(&rc);
            *pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            return true;
        }
    return false;
}
