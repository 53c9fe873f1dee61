/*
 * Chooses a program and its single argument, starts it as a process and, on request, blocks until
 * it ends.
 */
#include "core/app/AppConfig.h"

#include "platform/system/SysAppWindow.h"
#include "platform/system/SysProcess.h"

#include <string>
#include <vector>

int RunProgram(const WCHAR* path, const WCHAR* arguments, bool quotePath, bool omitApplicationName, bool wait,
               bool minimizeWhileWaiting, HWND window)
{
    std::u16string application = (omitApplicationName || !path) ? std::u16string() : std::u16string(path);
    std::u16string args = arguments ? arguments : u"";
    std::u16string program = application;
    std::vector<std::u16string> argv;
    if (!args.empty())
        argv.push_back(args);
    if (program.empty() && !quotePath)
    {
        // The command line alone names the program.
        program = args;
        argv.clear();
    }
    // Nothing names a program, for instance when both path and arguments are null.
    if (program.empty())
        return -1;

    int pid = SysSpawnProcess(program, argv);
    if (pid < 0)
        return -1;
    if (!wait)
        return 0;
    // Remembered in a flag so that the window is restored after the wait only if it was minimized
    // here.
    bool minimize = minimizeWhileWaiting && SysIsWindow(window);
    if (minimize)
        SysShowWindow(window, SW_MINIMIZE);
    int code = SysWaitProcess(pid);
    if (minimize)
        SysShowWindow(window, SW_RESTORE);
    return code;
}
