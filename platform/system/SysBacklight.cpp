#include "SysBacklight.h"

#include "SysStatus.h"

namespace
{
class CLinuxBacklightPort : public ISysBacklightPort
{
public:
    bool GetAcLineStatus(BYTE& status) override { return SysGetAcLineStatus(status); }
    bool GetOemInfo(std::u16string&) override { return false; }
    bool OpenPlatformKey() override { return false; }
    bool ReadPlatformName(std::u16string&) override { return false; }
    void ClosePlatformKey() override {}
    // No device query exists on Linux.
    bool KernelIoControl(DWORD, DWORD&) override { return false; }
    // Nothing is driven: the backlight of a desktop is not the game's to set.
    void DisplayEscape(int, const void*, int, void*, int) override {}
    void UtilitySetBrightness(DWORD) override {}
    void DeviceControl(const WCHAR*, DWORD, DWORD) override {}
    void PulseEvent(const WCHAR*) override {}
};
} // namespace

ISysBacklightPort& SysBacklightPort()
{
    static CLinuxBacklightPort port;
    return port;
}
