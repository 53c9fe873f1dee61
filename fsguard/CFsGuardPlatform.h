// What the full-screen keeper asks of its system: windows, the shell and sleeping.
// CFsGuardSysPlatform binds it to the emulated device; tests put a scripted one in its place.
#pragma once

#include "platform/Types.h"
#include "platform/system/SysWindow.h"

#include <vector>

// Window styles the keeper uses.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;

class CFsGuardPlatform
{
public:
    virtual ~CFsGuardPlatform() = default;

    virtual void Sleep(DWORD milliseconds) = 0;
    // A window of this class (any title), or SYSWND_NONE.
    virtual SYSWND FindWindow(const WCHAR* className) = 0;
    // The screen's width and height in pixels.
    virtual SIZE GetScreenSize() = 0;
    virtual SYSWND WindowFromPoint(POINT point) = 0;
    virtual BOOL GetWindowRect(SYSWND window, RECT* rect) = 0;
    virtual BOOL ShowWindow(SYSWND window, BOOL show) = 0;
    // A top-level window of this process; SYSWND_NONE when it cannot be made.
    virtual SYSWND CreateWindow(const WCHAR* className, const WCHAR* title, DWORD style,
                                const RECT& rect) = 0;
    virtual BOOL DestroyWindow(SYSWND window) = 0;
    // The shell's full-screen call for a window (SHFS_* flags of SysState.h).
    virtual BOOL ShellFullScreen(SYSWND window, DWORD flags) = 0;
    // The top-level windows, topmost first.
    virtual std::vector<SYSWND> EnumWindows() = 0;
    // Has the whole window redrawn, without erasing it first.
    virtual BOOL InvalidateWindow(SYSWND window) = 0;
};
