// The program's own top-level windows: window classes with their window procedures, the desktop
// window (SDL) behind a window when video is available, and the window calls of the handheld's
// system. Every window is a record of the window directory (SysWindow.h), so other processes find it.
#pragma once

#include "platform/system/SysMessages.h"
#include "platform/system/SysWindow.h"

#include <string>

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Class styles.
constexpr UINT CS_VREDRAW = 0x1;
constexpr UINT CS_HREDRAW = 0x2;
constexpr UINT CS_DBLCLKS = 0x8;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 13;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The program's icons, found by id as the handheld's module resources were: pixels 0xAARRGGBB, rows from
// the top, kept (not copied) for the whole run. A second icon of an id replaces the first.
void SysAddIconResource(UINT id, const DWORD* pixels, int width, int height);

// Registers a class of this process (a second registration of a name fails). Its windows show the icon
// resource of that id on the desktop, when there is one.
bool SysRegisterClass(const WCHAR* className, UINT style, WNDPROC proc, UINT iconId = 0);
bool SysUnregisterClass(const WCHAR* className);

// Makes a top-level window of a registered class at (0, 0) with the screen's size and sends it
// WM_CREATE with lParam = param. A desktop window is made with it unless FIZZLO_VIDEO=null: hidden until
// its display is ready (SysDesktopWindowReady), the last show command given before then waiting for it.
// The window receives the desktop's events. 0 on failure.
HWND SysCreateWindow(const WCHAR* className, const WCHAR* title, bool visible, void* param);
// Sends WM_DESTROY, then removes the window.
bool SysDestroyWindow(HWND window);

// Calls the window procedure of a window of this process (0 for other windows).
LRESULT SysSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SysDispatchMessage(const MSG* msg);
// The default handling: nothing.
LRESULT SysDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool SysIsWindow(HWND window);
// Shows, hides, minimises or restores. A window of this process that is shown is activated
// (WM_ACTIVATE is posted), even when the desktop sends no focus event.
bool SysShowWindow(HWND window, int command);
bool SysMoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
// Brings a window to the front (bit 0 of the handle is ignored).
bool SysSetForegroundWindow(HWND window);
// The window that has the foreground: the desktop cannot name it, so 0 unless a test sets it.
HWND SysGetForegroundWindow();
void SysSetForegroundWindowForTests(HWND window);

// Class name and owner's program path of a window of any process; false when it does not exist.
bool SysGetWindowClass(HWND window, std::u16string& className);
bool SysGetWindowProgram(HWND window, std::u16string& programPath);

// The SDL_Window* behind a window of this process, or null.
void* SysGetDesktopWindow(HWND window);
// Told by the display once it has placed the desktop window and has its first picture: the show
// command that waited is carried out, and later ones at once. False when no window of this process
// has that desktop window.
bool SysDesktopWindowReady(void* sdlWindow);

// The emulated screen's size.
int SysGetSystemMetrics(int index);

// Failures on demand (tests).
struct SSysWindowFaults
{
    bool bFailRegisterClass;
    bool bFailCreateWindow;
};
void SysSetWindowFaults(const SSysWindowFaults& faults);
