// State of the emulated device that the handheld's system kept: the taskbar, the shell's full-screen
// flags, the screen orientation, the OEM information text, the system version and platform type, and
// the screen size. It is kept in the
// registry (SysRegistry.h) under HKEY_LOCAL_MACHINE "Fizzlo\System", so all programs and tests see it.
// Reads write nothing back; a value that is missing gives the default named below.
#pragma once

#include "platform/Types.h"
#include "platform/system/SysWindow.h"

#include <string>

// The reserved key below HKEY_LOCAL_MACHINE.
extern const WCHAR SYS_STATE_KEY[];

// Shell full-screen flags.
constexpr DWORD SHFS_SHOWTASKBAR = 0x01;
constexpr DWORD SHFS_HIDETASKBAR = 0x02;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x04;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x08;
constexpr DWORD SHFS_SHOWSTARTICON = 0x10;
constexpr DWORD SHFS_HIDESTARTICON = 0x20;

// Whether the taskbar is shown (default: shown).
bool SysIsTaskbarShown();
bool SysSetTaskbarShown(bool shown);

// The shell's full-screen call for a window: records the flags, and shows or hides the taskbar as
// SHFS_SHOWTASKBAR / SHFS_HIDETASKBAR ask. False when the window does not exist or nothing could be
// recorded.
bool SysShellFullScreen(SYSWND window, DWORD flags);
// The flags of the last full-screen call (default 0).
DWORD SysGetFullScreenFlags();

// The screen orientation (default 0, portrait).
DWORD SysGetScreenOrientation();
bool SysSetScreenOrientation(DWORD orientation);

// The OEM information text; false when none is set (the system call failed).
bool SysGetOemText(std::u16string* text);
bool SysSetOemText(const WCHAR* text);

// The system version (default 4.21).
void SysGetVersion(DWORD* major, DWORD* minor);
bool SysSetVersion(DWORD major, DWORD minor);

// The platform type text (default "PocketPC").
std::u16string SysGetPlatformType();
bool SysSetPlatformType(const WCHAR* text);

// The screen size of the emulated device in pixels (default 480 x 640).
SIZE SysGetScreenSize();
bool SysSetScreenSize(SIZE size);
