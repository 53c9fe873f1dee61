// The device services the backlight keeper uses. On Linux nothing is driven: the calls that would set
// the backlight do nothing, and the questions get the answers of the emulated device.
#pragma once

#include "platform/Types.h"

#include <string>

class ISysBacklightPort
{
public:
    virtual ~ISysBacklightPort() = default;

    // Power status; false when it cannot be read.
    virtual bool GetAcLineStatus(BYTE& status) = 0;
    // The OEM information text; false when the call fails.
    virtual bool GetOemInfo(std::u16string& text) = 0;
    // The key HKEY_LOCAL_MACHINE "Platform", opened or created; false when that fails.
    virtual bool OpenPlatformKey() = 0;
    // Its value "Name"; false when missing. Only between OpenPlatformKey and ClosePlatformKey.
    virtual bool ReadPlatformName(std::u16string& name) = 0;
    virtual void ClosePlatformKey() = 0;
    // The kernel's device query with a 4-byte output; false when the call fails.
    virtual bool KernelIoControl(DWORD code, DWORD& output) = 0;
    // A display escape on the screen's display context.
    virtual void DisplayEscape(int code, const void* input, int inputSize, void* output, int outputSize) = 0;
    // The maker's utility library: its brightness function with the address of the level.
    virtual void UtilitySetBrightness(DWORD level) = 0;
    // A device driver call with a 4-byte input (the device is opened and closed around it).
    virtual void DeviceControl(const WCHAR* device, DWORD code, DWORD input) = 0;
    // A named event opened or created, reset, then set.
    virtual void PulseEvent(const WCHAR* name) = 0;
};

// The Linux port: power from the system, the OEM text from the emulated system state, the "Platform"
// key from the registry, no kernel query (fails), and device calls that do nothing.
ISysBacklightPort& SysBacklightPort();
