#include "FsGuardMain.h"

#include "CFsGuard.h"
#include "CFsGuardSysPlatform.h"

int FsGuardMain(void*, void*, const WCHAR* commandLine, int)
{
    CFsGuardSysPlatform platform;
    CFsGuard guard(platform);
    return guard.Run(commandLine);
}
