/*
 * Gives the program a millisecond clock, a first value for random numbers that the environment can
 * fix, and a sleep that goes through a replaceable function pointer.
 */
#include "platform/system/SysTime.h"

#include "platform/system/SysEscape.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
void RealSleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::atomic<PFN_SYS_SLEEP> g_pfnSleep{RealSleep};
} // namespace

DWORD SysTickCount()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Only the low 32 bits are kept, so 0 follows 4294967295.
    return (DWORD)(uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

DWORD SysRandomSeed()
{
    const char* seed = std::getenv("FIZZLO_SEED");
    if (seed && *seed)
    {
        DWORD n = 0;
        if (SysParseDecimalDword(seed, &n))
            return n;
        std::fputs("FIZZLO_SEED is not a number from 0 to 4294967295: the tick count is used\n", stderr);
    }
    return SysTickCount();
}

void SysSleep(DWORD milliseconds)
{
    g_pfnSleep.load()(milliseconds);
}

void SysSetSleepHook(PFN_SYS_SLEEP hook)
{
    // A null hook is swapped for RealSleep here, so SysSleep can call the pointer unchecked.
    g_pfnSleep.store(hook ? hook : RealSleep);
}
