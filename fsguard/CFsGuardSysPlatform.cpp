/*
 * Forwards each call of the keeper's platform interface to the matching Sys function of the
 * emulated device. The object holds no state, and results come back as the device gives them.
 */
#include "fsguard/CFsGuardSysPlatform.h"

#include "platform/system/SysState.h"
#include "platform/system/SysTime.h"

void CFsGuardSysPlatform::Sleep(DWORD milliseconds)
{
    SysSleep(milliseconds);
}

// The null title leaves the class name as the sole search key.
SYSWND CFsGuardSysPlatform::FindWindow(const WCHAR* className)
{
    return SysWindowFind(className, nullptr);
}

SIZE CFsGuardSysPlatform::GetScreenSize()
{
    return SysGetScreenSize();
}

SYSWND CFsGuardSysPlatform::WindowFromPoint(POINT point)
{
    return SysWindowFromPoint(point);
}

BOOL CFsGuardSysPlatform::GetWindowRect(SYSWND window, RECT* rect)
{
    return SysWindowGetRect(window, rect);
}

BOOL CFsGuardSysPlatform::ShowWindow(SYSWND window, BOOL show)
{
    // Any nonzero BOOL counts as show, not TRUE alone.
    return SysWindowShow(window, show != FALSE);
}

// Of the style bits only WS_VISIBLE has an effect; WS_POPUP is dropped here.
SYSWND CFsGuardSysPlatform::CreateWindow(const WCHAR* className, const WCHAR* title, DWORD style,
                                         const RECT& rect)
{
    // The keeper makes no window folder: without one there is no window to use.
    return SysWindowCreateInFolder(className, title, rect, (style & WS_VISIBLE) != 0);
}

BOOL CFsGuardSysPlatform::DestroyWindow(SYSWND window)
{
    return SysWindowDestroy(window);
}

BOOL CFsGuardSysPlatform::ShellFullScreen(SYSWND window, DWORD flags)
{
    return SysShellFullScreen(window, flags);
}

std::vector<SYSWND> CFsGuardSysPlatform::EnumWindows()
{
    return SysWindowEnum();
}

BOOL CFsGuardSysPlatform::InvalidateWindow(SYSWND window)
{
    return SysWindowInvalidate(window);
}
