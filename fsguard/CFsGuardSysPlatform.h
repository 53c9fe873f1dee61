// The keeper's platform on the emulated device (platform/system).
#pragma once

#include "fsguard/CFsGuardPlatform.h"

// Binds the keeper's abstract platform to the device's Sys calls, so that CFsGuard works through
// the interface alone. It has no data of its own, but it must outlive the guard, which keeps a
// reference to it.
class CFsGuardSysPlatform : public CFsGuardPlatform
{
public:
    void Sleep(DWORD milliseconds) override;
    SYSWND FindWindow(const WCHAR* className) override;
    SIZE GetScreenSize() override;
    SYSWND WindowFromPoint(POINT point) override;
    BOOL GetWindowRect(SYSWND window, RECT* rect) override;
    BOOL ShowWindow(SYSWND window, BOOL show) override;
    SYSWND CreateWindow(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect) override;
    BOOL DestroyWindow(SYSWND window) override;
    BOOL ShellFullScreen(SYSWND window, DWORD flags) override;
    std::vector<SYSWND> EnumWindows() override;
    BOOL InvalidateWindow(SYSWND window) override;
};
