// Tick count and sleeping.
#pragma once

#include "platform/Types.h"

// Milliseconds since an arbitrary start, wrapping at 32 bits.
DWORD SysTickCount();

// Sleeps through the installed hook (the real sleep by default).
void SysSleep(DWORD milliseconds);

typedef void (*PFN_SYS_SLEEP)(DWORD milliseconds);
// Replaces the sleep, e.g. by a counter in tests; null restores the real one.
void SysSetSleepHook(PFN_SYS_SLEEP hook);
