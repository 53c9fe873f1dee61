// The full-screen keeper: waits until the game's main window is gone, then gives the screen back
// when the game left it taken (the shared counter is not 0 and no other window covers the screen).
#pragma once

#include "core/settings/KeeperNames.h"
#include "fsguard/CFsGuardPlatform.h"

class CFsGuard
{
public:
    explicit CFsGuard(CFsGuardPlatform& platform);
    virtual ~CFsGuard();

    // The keeper's whole run for the window class in the command line; returns 0.
    int Run(const WCHAR* commandLine);

    // Clears the counter and restores the taskbar when the game left the screen taken.
    void CheckFullScreenFlag();
    // Whether the window at the screen's centre covers exactly the whole screen.
    BOOL IsFullScreenWindowPresent();
    // Shows the taskbar, the input-panel button and the start icon again; returns 0.
    int RestoreTaskbar();
    // Has every top-level window redrawn.
    void RepaintAllWindows();

private:
    CFsGuardPlatform& m_platform;
};
