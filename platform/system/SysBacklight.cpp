#include "platform/system/SysBacklight.h"

#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"
#include "platform/system/SysStatus.h"

#include <vector>

namespace
{
// The backlight of a desktop is not the game's to set: the keeper decides as on the device, and the
// calls that would act do nothing.
class CLinuxBacklightPort : public ISysBacklightPort
{
public:
    bool GetAcLineStatus(BYTE& status) override { return SysGetAcLineStatus(status); }
    bool GetOemInfo(std::u16string& text) override { return SysGetOemText(&text); }
    bool OpenPlatformKey() override
    {
        ClosePlatformKey();
        return SysRegCreateKey(HKEY_LOCAL_MACHINE, u"Platform", &m_hPlatform, nullptr) == SYSREG_OK;
    }
    bool ReadPlatformName(std::u16string& name) override
    {
        DWORD size = 0;
        if (!m_hPlatform || SysRegQueryValue(m_hPlatform, u"Name", nullptr, nullptr, &size) != SYSREG_OK)
            return false;
        std::vector<BYTE> data(size + sizeof(WCHAR), 0);
        if (SysRegQueryValue(m_hPlatform, u"Name", nullptr, data.data(), &size) != SYSREG_OK)
            return false;
        name.assign(reinterpret_cast<const WCHAR*>(data.data()));
        return true;
    }
    void ClosePlatformKey() override
    {
        if (m_hPlatform)
            SysRegCloseKey(m_hPlatform);
        m_hPlatform = 0;
    }
    // No device query exists on Linux.
    bool KernelIoControl(DWORD, DWORD&) override { return false; }
    void DisplayEscape(int, const void*, int, void*, int) override {}
    void UtilitySetBrightness(DWORD) override {}
    void DeviceControl(const WCHAR*, DWORD, DWORD) override {}
    void PulseEvent(const WCHAR*) override {}

private:
    HKEY m_hPlatform = 0;
};
} // namespace

ISysBacklightPort& SysBacklightPort()
{
    static CLinuxBacklightPort port;
    return port;
}
