/*
 * Two process-wide flags, both false until a setter runs, are held as atomics so that threads can
 * set and read them without a lock.
 */
#include "platform/system/SysProbe.h"

#include <atomic>

namespace
{
std::atomic<bool> g_bOwnerInfoShown{false};
std::atomic<bool> g_bPocketPC5{false};
} // namespace

bool SysIsOwnerInfoShownAtPowerOn()
{
    return g_bOwnerInfoShown.load();
}

bool SysIsPocketPC5()
{
    return g_bPocketPC5.load();
}

void SysSetOwnerInfoShownAtPowerOn(bool shown)
{
    g_bOwnerInfoShown.store(shown);
}

void SysSetPocketPC5(bool pocketPC5)
{
    g_bPocketPC5.store(pocketPC5);
}
