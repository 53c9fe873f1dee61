// Tick count and sleeping.
#pragma once

#include "platform/Types.h"

// Milliseconds since an arbitrary start, wrapping at 32 bits.
DWORD SysTickCount();

// The start of the game's random numbers: FIZZLO_SEED when it holds a number from 0 to 4294967295 (a
// test hook for repeatable runs; any other value is told on stderr and left aside), else the tick count.
DWORD SysRandomSeed();

// Sleeps through the installed hook (the real sleep by default).
void SysSleep(DWORD milliseconds);

typedef void (*PFN_SYS_SLEEP)(DWORD milliseconds);
// Replaces the sleep, e.g. by a counter in tests; null restores the real one.
void SysSetSleepHook(PFN_SYS_SLEEP hook);
