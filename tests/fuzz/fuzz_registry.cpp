// The registry file and the window records are read from disk, where anything may have been written.
#include "platform/system/CSysRegistryData.h"
#include "platform/system/SysWindow.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text((const char*)data, size);

    // What was read is written so that it reads back the same, every line of it.
    CSysRegistryData registry;
    registry.Parse(text);
    std::string once = registry.Format();
    CSysRegistryData again;
    if (again.Parse(once) != 0 || again.Format() != once)
        abort();

    SSysWindowInfo info;
    if (SysWindowParseRecord(text, &info))
    {
        SSysWindowInfo back;
        if (!SysWindowParseRecord(SysWindowFormatRecord(info), &back) || back.pid != info.pid ||
            back.className != info.className || back.title != info.title ||
            back.programPath != info.programPath || back.rect.left != info.rect.left ||
            back.rect.bottom != info.rect.bottom || back.z != info.z || back.visible != info.visible ||
            back.raises != info.raises)
            abort();
    }
    return 0;
}
