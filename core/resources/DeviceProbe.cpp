/*
 * Answers two yes-or-no questions about the device, from the registry and from the system version,
 * asking the system anew on each call.
 */
#include "core/resources/DeviceProbe.h"

#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"

#include <vector>

namespace
{
constexpr DWORD OWNER_VALUE_MAX = 1000;
} // namespace

bool IsOwnerInfoShownAtPowerOn()
{
    HKEY key;
    if (SysRegOpenKey(HKEY_CURRENT_USER, u"ControlPanel\\Owner", &key) != SYSREG_OK)
        return false;
    bool shown = false;
    DWORD size = 0;
    // This first query fetches only the size. Refusing 0 guarantees that data[0] exists below.
    if (SysRegQueryValue(key, u"PowrPass", nullptr, nullptr, &size) == SYSREG_OK && size != 0 &&
        size <= OWNER_VALUE_MAX)
    {
        std::vector<BYTE> data(size);
        shown = SysRegQueryValue(key, u"PowrPass", nullptr, data.data(), &size) == SYSREG_OK && data[0] != 0;
    }
    SysRegCloseKey(key);
    return shown;
}

bool IsPocketPC5()
{
    DWORD major = 0;
    SysGetVersion(&major, nullptr);
    // A version that could not be read stays 0 and counts as older.
    if (major < 5)
        return false;
    return SysGetPlatformType() == u"PocketPC";
}
