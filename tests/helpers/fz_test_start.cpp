// A program that starts as the game does, for tests that lay it out as a player has the game (in an
// installed prefix, or with a registry beside it): it makes the start's folders and takes the instance
// lock, then prints the lock file and the folder of the game's files, one a line. Status 1 when the
// folders cannot be made, 2 when the lock cannot be taken (the reason on stderr).
#include "platform/system/SysInstance.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysText.h"

#include <cstdio>
#include <string>

int main()
{
    if (!SysMakeStartFolders())
        return 1;
    const WCHAR* name = u"start";
    std::string error;
    if (!SysAcquireRunOnce(name, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::printf("%s\n%s\n", SysRunOnceLockPath(name).c_str(), SysUtf16ToUtf8(SysGetStateFolder()).c_str());
    return 0;
}
