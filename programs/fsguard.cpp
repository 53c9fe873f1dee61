// The full-screen keeper program. The game starts it with its main window's class name as the only
// argument; the arguments joined with blanks form the keeper's command line.
#include "fsguard/FsGuardMain.h"
#include "platform/system/SysText.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return FsGuardMain(nullptr, nullptr, SysUtf8ToUtf16(commandLine.c_str()).c_str(), 0);
}
