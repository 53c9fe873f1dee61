// The stylus press in progress, counted by the window tree's dispatch.
#pragma once

#include "platform/Types.h"

// The number of the stylus press in progress (each pen-down or double tap dispatched takes the next
// one), 0 while the stylus is up.
extern DWORD g_nPenPress;
