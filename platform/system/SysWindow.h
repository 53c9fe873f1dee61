// The window directory of the emulated device: the top-level windows of all processes.
//
// Each window is a small record file in SysWindowDirectoryPath(), held under a lock by the process that
// created it. A window exists while its record is there and its owner holds the lock, so the window of
// a process that died counts as gone (its record is swept away by the next change to the directory).
// Descriptors are close-on-exec: a program started with exec owns none of its parent's windows; a
// child made by fork alone shares them until it execs or ends.
//
// Handles: a window is ((pid << 32) | (serial << 1)); bit 0 of a handle is ignored, so handle | 1
// names the same window. Class names compare without regard to ASCII case, titles exactly.
// The emulated shell's taskbar is SYSWND_TASKBAR, of class "HHTaskbar": it always exists, is found by
// SysWindowFind, and showing or hiding it records the taskbar state (SysState.h); it holds no record
// and is neither enumerated nor found at a point.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>
#include <vector>

typedef uint64_t SYSWND;
constexpr SYSWND SYSWND_NONE = 0;
constexpr SYSWND SYSWND_TASKBAR = 2;

struct SSysWindowInfo
{
    DWORD pid;
    std::u16string className;
    std::u16string title;
    std::u16string programPath; // the owner's executable
    RECT rect;                  // screen coordinates
    bool visible;
    uint64_t z;   // higher is nearer the top
    DWORD raises; // requests of other processes to bring it to the front, counted
};

// The folder of the records: the registry file's path followed by ".windows" (see SysRegistry.h).
std::string SysWindowDirectoryPath();

// Registers a top-level window of this process on top of all others, making the window folder when it
// is missing (a link at its name is removed first). SYSWND_NONE on failure.
SYSWND SysWindowCreate(const WCHAR* className, const WCHAR* title, const RECT& rect, bool visible);
// The same, only in a window folder that is there: where it is missing, or a link is at its name,
// nothing is made or removed and SYSWND_NONE is returned.
SYSWND SysWindowCreateInFolder(const WCHAR* className, const WCHAR* title, const RECT& rect, bool visible);
// Why the last SysWindowCreate or SysWindowCreateInFolder of this thread failed, naming the file and
// the reason; empty after one that succeeded (or failed for want of a class name).
std::string SysWindowCreateError();
// Removes a window of this process. False for another process's window or an unknown handle.
bool SysWindowDestroy(SYSWND window);

// Whether the window exists (its owner lives and holds its record).
bool SysWindowExists(SYSWND window);
bool SysWindowGetInfo(SYSWND window, SSysWindowInfo* info);
bool SysWindowGetRect(SYSWND window, RECT* rect);

// Changes of any existing window (of any process).
bool SysWindowMove(SYSWND window, const RECT& rect);
bool SysWindowShow(SYSWND window, bool visible);
// Puts the window on top of all others. For a window of another process this counts a request to its
// owner to bring it to the front (only a process can raise its own desktop window).
bool SysWindowSetForeground(SYSWND window);
// Whether another process asked for this process's window to come to the front since the last call.
bool SysWindowTakeRaiseRequest(SYSWND window);

// The topmost window of this class (null: any) and title (null: any), or SYSWND_NONE.
SYSWND SysWindowFind(const WCHAR* className, const WCHAR* title);
// The topmost visible window whose rectangle holds the point (right and bottom excluded).
SYSWND SysWindowFromPoint(POINT point);
// All windows, topmost first.
std::vector<SYSWND> SysWindowEnum();

// Asks for a window to be redrawn. Windows of this process go to the installed hook (none: nothing
// happens); other processes draw their whole window every frame, so nothing is sent to them.
// False when the window does not exist.
typedef void (*PFN_SYS_INVALIDATE)(SYSWND window);
bool SysWindowInvalidate(SYSWND window);
void SysSetInvalidateHook(PFN_SYS_INVALIDATE hook);

// The text form of a record file; parsing fails unless pid, class, rect and z are there (raises is 0
// when it is not).
std::string SysWindowFormatRecord(const SSysWindowInfo& info);
bool SysWindowParseRecord(std::string_view text, SSysWindowInfo* info);
