// The message queue of the window thread: messages posted by any thread, and the desktop's events
// (SDL) turned into the handheld's window messages for the event window.
#pragma once

#include "platform/Types.h"

typedef uint64_t HWND; // a window of the window directory (SysWindow.h); 0 is none
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr int WHEEL_DELTA = 120;
// Key messages: bit 30 of lParam is the previous key state (set for an auto-repeat).
constexpr LPARAM KEY_REPEAT_BIT = (LPARAM)1 << 30;

constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return (LPARAM)(uint32_t)(((uint32_t)(uint16_t)lo) | ((uint32_t)(uint16_t)hi << 16));
}
constexpr WORD LOWORD(uintptr_t v)
{
    return (WORD)(v & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t v)
{
    return (WORD)((v >> 16) & 0xFFFF);
}

// Appends a message; safe from any thread. False when the queue is closed to posts (never on Linux).
bool SysPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the loop to end: WM_QUIT with the code comes once no other message is pending.
void SysPostQuitMessage(int exitCode);

// Takes the next message (desktop events first turned into messages). False when there is none.
bool SysPeekMessage(MSG* msg);
// Waits up to the time for a message or a desktop event (returns at once when one is pending).
void SysWaitMessage(DWORD milliseconds);

// The window that receives the desktop's events, its SDL window (null: no desktop events, as with
// FIZZLO_VIDEO=null) and whether it takes double taps. SIGINT and SIGTERM become a close request to
// it. 0 stops the translation.
void SysSetEventWindow(HWND window, void* sdlWindow, bool doubleClicks);

// Turns one SDL event into messages for the event window (used by SysPeekMessage; tests feed events).
void SysTranslateDesktopEvent(const void* sdlEvent);

// Drops every pending message and the quit request (tests).
void SysResetMessages();
