/*
 * Polls once a second until no window of the class named in the command line is left, then checks
 * a registry value and redraws the windows. Run drives it all: when the value is set and no window
 * fills the screen, CheckFullScreenFlag zeroes it and has RestoreTaskbar bring the shell back. The
 * repaint follows in either case.
 */
#include "fsguard/CFsGuard.h"

#include "core/settings/CRegistryKey.h"
#include "platform/system/SysState.h"

namespace
{
constexpr DWORD POLL_INTERVAL_MS = 1000;
constexpr DWORD SHOW_ALL = SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON; // 0x15
} // namespace

CFsGuard::CFsGuard(CFsGuardPlatform& platform) : m_platform(platform) {}

CFsGuard::~CFsGuard() = default;

int CFsGuard::Run(const WCHAR* commandLine)
{
    if (!commandLine || !*commandLine)
        return 0;
    // The sleep precedes the first search, so a window that is not up yet has one second to
    // appear.
    do
    {
        m_platform.Sleep(POLL_INTERVAL_MS);
    } while (m_platform.FindWindow(commandLine) != SYSWND_NONE);
    CheckFullScreenFlag();
    RepaintAllWindows();
    return 0;
}

void CFsGuard::CheckFullScreenFlag()
{
    CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, TRUE, TRUE);
    DWORD active = key.ReadDword(FS_GAME_ACTIVE_VALUE, REG_NO_DEFAULT);
    // A missing value reads as REG_NO_DEFAULT and counts like 0: there is nothing to undo.
    if (active == REG_NO_DEFAULT || active == 0)
        return;
    if (!IsFullScreenWindowPresent())
    {
        key.WriteDword(FS_GAME_ACTIVE_VALUE, 0);
        RestoreTaskbar();
    }
}

BOOL CFsGuard::IsFullScreenWindowPresent()
{
    SIZE screen = m_platform.GetScreenSize();
    SYSWND window = m_platform.WindowFromPoint(POINT{screen.cx / 2, screen.cy / 2});
    if (window == SYSWND_NONE)
        return FALSE;
    RECT rc;
    if (!m_platform.GetWindowRect(window, &rc))
        return FALSE;
    // On a 240 by 320 screen the window under (120, 160) must have exactly the rectangle 0, 0,
    // 240, 320.
    return rc.left == 0 && rc.top == 0 && rc.right == screen.cx && rc.bottom == screen.cy;
}

int CFsGuard::RestoreTaskbar()
{
    SYSWND taskbar = m_platform.FindWindow(TASKBAR_CLASS);
    if (taskbar == SYSWND_NONE)
        taskbar = m_platform.FindWindow(TASKBAR_CLASS_OLD);
    if (taskbar != SYSWND_NONE)
        m_platform.ShowWindow(taskbar, TRUE);
    // The shell call needs a window to name, so a one-pixel popup outside the screen serves for it
    // and is destroyed afterwards.
    SYSWND temp = m_platform.CreateWindow(u"STATIC", u"", WS_POPUP | WS_VISIBLE, RECT{-10, -10, -9, -9});
    if (temp != SYSWND_NONE)
    {
        m_platform.ShellFullScreen(temp, SHOW_ALL);
        m_platform.DestroyWindow(temp);
    }
    return 0;
}

void CFsGuard::RepaintAllWindows()
{
    for (SYSWND window : m_platform.EnumWindows())
        m_platform.InvalidateWindow(window);
}
