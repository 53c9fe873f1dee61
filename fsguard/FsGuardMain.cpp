#include "fsguard/FsGuardMain.h"

#include "fsguard/CFsGuard.h"
#include "fsguard/CFsGuardSysPlatform.h"
#include "platform/system/CSysFileRegistry.h"

int FsGuardMain(void*, void*, const WCHAR* commandLine, int)
{
    // The game's registry as it is: the keeper seeds, repairs and moves nothing, and writes only the
    // counter (and the shell's state when it gives the screen back).
    CSysFileRegistry registry(std::string(), true);
    CSysRegistryStore* previous = SysRegSetStore(&registry);
    CFsGuardSysPlatform platform;
    CFsGuard guard(platform);
    int result = guard.Run(commandLine);
    SysRegSetStore(previous);
    return result;
}
