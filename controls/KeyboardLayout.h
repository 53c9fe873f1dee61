// The key tables of the name-entry keyboard: five rows, layout 0 (Latin) and layout 1 (Cyrillic, in the
// code page).
#pragma once

#include "controls/CKeyboardCtrl.h"

constexpr int32_t KEYBOARD_ROW_COUNT = 5;

struct KeyboardRowTable
{
    const KeyDef* pKeys;
    int32_t nCount;
};

// Rows 1 to 5 at indexes 0 to 4.
extern const KeyboardRowTable g_KeyboardRows[KEYBOARD_ROW_COUNT];
