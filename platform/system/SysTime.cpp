#include "platform/system/SysTime.h"

#include <atomic>
#include <chrono>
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
    return (DWORD)(uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void SysSleep(DWORD milliseconds)
{
    g_pfnSleep.load()(milliseconds);
}

void SysSetSleepHook(PFN_SYS_SLEEP hook)
{
    g_pfnSleep.store(hook ? hook : RealSleep);
}
