#include "fsguard/FsGuardMain.h"

#include "fsguard/CFsGuard.h"
#include "fsguard/CFsGuardSysPlatform.h"

int FsGuardMain(void*, void*, const WCHAR* commandLine, int)
{
    CFsGuardSysPlatform platform;
    CFsGuard guard(platform);
    return guard.Run(commandLine);
}
