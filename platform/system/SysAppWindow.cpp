/*
 * Keeps this process's window classes, icons and windows, and pairs each window with an SDL
 * desktop window when video can be had. A class must be registered before SysCreateWindow, which
 * copies its procedure into the window's entry; SysSendMessage finds the procedure there. The
 * desktop window starts hidden, and show commands are held until SysDesktopWindowReady replays the
 * last one. All of it lives in one state behind a recursive mutex, which is released before window
 * procedures run.
 */
#include "platform/system/SysAppWindow.h"

#include "platform/system/SysFatal.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
struct SClass
{
    UINT style;
    WNDPROC proc;
    UINT iconId;
};

// Only the pointer is kept, so the pixels must stay valid for as long as the icon is registered.
struct SIcon
{
    const DWORD* pixels;
    int width;
    int height;
};

struct SOwnWindow
{
    WNDPROC proc;
    SDL_Window* pSdl;
    bool bVideo; // the video subsystem was taken for it
    // Until its display is ready the desktop window stays hidden, and the last show command asked
    // for waits (-1: none).
    bool bHeld;
    int nHeldCommand;
};

struct SState
{
    std::recursive_mutex mutex;
    std::map<std::u16string, SClass> classes; // names folded to lower case
    std::map<HWND, SOwnWindow> windows;
    std::map<UINT, SIcon> icons;
    SSysWindowFaults faults{};
    HWND hForeground = 0;
};

SState& State()
{
    // Built at the first call, so it can be used during static initialisation as well.
    static SState state;
    return state;
}

constexpr UINT WM_FATAL_ERROR_REPORT = 0x48A;

// A fatal report goes to the first window of this process, as a text the receiver frees.
void PostFatalReport(const WCHAR* text)
{
    HWND target = 0;
    {
        // The lock covers only the choice of the target and is released before the post. Without a
        // window the report is dropped.
        SState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.windows.empty())
            target = s.windows.begin()->first;
    }
    if (!target)
        return;
    WCHAR* copy = nullptr;
    if (text)
    {
        // The copy includes the terminator: a text of 3 units takes 4 * sizeof(WCHAR) bytes. With
        // no text, or when malloc fails, the message still goes out with a wParam of 0.
        size_t n = std::char_traits<char16_t>::length(text);
        copy = static_cast<WCHAR*>(std::malloc((n + 1) * sizeof(WCHAR)));
        if (copy)
            std::memcpy(copy, text, (n + 1) * sizeof(WCHAR));
    }
    // Ownership passes to the receiver only when the post succeeds; otherwise the copy is freed
    // here.
    if (!SysPostMessage(target, WM_FATAL_ERROR_REPORT, reinterpret_cast<WPARAM>(copy), 0))
        std::free(copy);
}

// Folds ASCII letters only, and a null text gives an empty string. Registering, unregistering and
// creating all go through it, so class names match in any case.
std::u16string Fold(const WCHAR* text)
{
    std::u16string folded;
    for (; text && *text; ++text)
        folded += (*text >= u'A' && *text <= u'Z') ? (WCHAR)(*text - u'A' + u'a') : *text;
    return folded;
}

// Clears the lowest bit of a handle, so 0x1001 and 0x1000 name the same window. The table is keyed
// by the cleared form, hence the call before each lookup.
HWND Plain(HWND window)
{
    return window & ~(HWND)1;
}

bool VideoWanted()
{
    const char* video = std::getenv("FIZZLO_VIDEO");
    return !(video && std::strcmp(video, "null") == 0);
}

void SetDesktopIcon(SDL_Window* window, const SIcon& icon)
{
    // The surface borrows the pixels, with a row length of width * sizeof(DWORD). SDL keeps its
    // own copy of the icon, so the surface can be freed right after it is set.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<DWORD*>(icon.pixels), icon.width, icon.height, 32,
                                           icon.width * (int)sizeof(DWORD), SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Made hidden: it is shown once its display has placed it and has its first picture.
SDL_Window* MakeDesktopWindow(const WCHAR* title)
{
    // Null means that the window runs without a desktop counterpart, which SysCreateWindow
    // accepts.
    if (!VideoWanted() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // The click that gives the window the focus is a tap like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SIZE screen = SysGetScreenSize();
    SDL_Window* w = SDL_CreateWindow(SysUtf16ToShownUtf8(title ? title : u"").c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, (int)screen.cx / 2, (int)screen.cy / 2,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    // Gives back the subsystem taken above, since bVideo will be false and SysDestroyWindow will
    // not do it.
    if (!w)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return w;
}

void ShowDesktopWindow(SDL_Window* sdl, int command)
{
    if (command == SW_HIDE)
        SDL_HideWindow(sdl);
    else if (command == SW_MINIMIZE)
        SDL_MinimizeWindow(sdl);
    else if (command == SW_RESTORE)
        SDL_RestoreWindow(sdl);
    else
        SDL_ShowWindow(sdl);
}
} // namespace

void SysAddIconResource(UINT id, const DWORD* pixels, int width, int height)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (pixels && width > 0 && height > 0)
        s.icons[id] = SIcon{pixels, width, height};
}

bool SysRegisterClass(const WCHAR* className, UINT style, WNDPROC proc, UINT iconId)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.faults.bFailRegisterClass || !className || !*className || !proc)
        return false;
    // emplace leaves an existing entry alone, so registering a name twice returns false and the
    // first class stays.
    return s.classes.emplace(Fold(className), SClass{style, proc, iconId}).second;
}

bool SysUnregisterClass(const WCHAR* className)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Windows already made from the class keep working, because each holds its own copy of the
    // procedure.
    return s.classes.erase(Fold(className)) > 0;
}

HWND SysCreateWindow(const WCHAR* className, const WCHAR* title, bool visible, void* param)
{
    SState& s = State();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    auto cls = s.classes.find(Fold(className));
    if (s.faults.bFailCreateWindow || cls == s.classes.end())
        return 0;
    SIZE screen = SysGetScreenSize();
    RECT rect = {0, 0, screen.cx, screen.cy};
    HWND window = SysWindowCreate(className, title, rect, visible);
    if (window == 0)
        return 0;
    SDL_Window* sdl = MakeDesktopWindow(title);
    auto icon = s.icons.find(cls->second.iconId);
    if (sdl && icon != s.icons.end())
        SetDesktopIcon(sdl, icon->second);
    // The entry has to exist before WM_CREATE is sent, or SysSendMessage would find no procedure.
    // A window created visible starts with SW_SHOW held, any other with -1.
    s.windows[window] = SOwnWindow{cls->second.proc, sdl, sdl != nullptr, true, visible ? SW_SHOW : -1};
    SysSetFatalSink(PostFatalReport);
    bool doubleClicks = (cls->second.style & CS_DBLCLKS) != 0;
    // The class entry is not touched after this point, as another thread may now unregister it;
    // doubleClicks was read beforehand for that reason.
    lock.unlock();
    SysSetEventWindow(window, sdl, doubleClicks);
    SysSendMessage(window, WM_CREATE, 0, (LPARAM)param);
    return window;
}

bool SysDestroyWindow(HWND window)
{
    window = Plain(window);
    SState& s = State();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.windows.find(window) == s.windows.end())
            return false;
    }
    // Sent while the entry is still in the table, so that the procedure can be found, and without
    // the lock.
    SysSendMessage(window, WM_DESTROY, 0, 0);
    SOwnWindow own{};
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // Looked up again, because the entry may have gone while the message was handled. Whoever
        // erases it copies it first and does the cleanup below, so that runs once.
        auto it = s.windows.find(window);
        if (it == s.windows.end())
            return false;
        own = it->second;
        s.windows.erase(it);
        if (s.windows.empty())
            SysSetFatalSink(nullptr);
    }
    // The event window is cleared while the SDL window still exists, and the video subsystem is
    // given back last.
    SysSetEventWindow(0, nullptr, false);
    SysWindowDestroy(window);
    if (own.pSdl)
        SDL_DestroyWindow(own.pSdl);
    if (own.bVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

LRESULT SysSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    window = Plain(window);
    WNDPROC proc = nullptr;
    {
        SState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.windows.find(window);
        if (it != s.windows.end())
            proc = it->second.proc;
    }
    // Runs on the calling thread with the lock released, so the procedure may create, show or
    // destroy windows. A window that is not in the table gives 0.
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT SysDispatchMessage(const MSG* msg)
{
    return SysSendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SysDefWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

bool SysIsWindow(HWND window)
{
    return window != 0 && SysWindowExists(Plain(window));
}

bool SysShowWindow(HWND window, int command)
{
    window = Plain(window);
    if (!SysWindowExists(window))
        return false;
    bool visible = command != SW_HIDE && command != SW_MINIMIZE;
    SysWindowShow(window, visible);
    SState& s = State();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    auto it = s.windows.find(window);
    // A window that exists but is not in this table has no desktop window here, and no WM_ACTIVATE
    // is posted to it.
    if (it == s.windows.end())
        return true;
    // While held, the command is only noted, and a later one replaces it: SW_SHOW followed by
    // SW_HIDE leaves SW_HIDE to be replayed.
    SDL_Window* sdl = it->second.bHeld ? nullptr : it->second.pSdl;
    if (it->second.bHeld)
        it->second.nHeldCommand = command;
    lock.unlock();
    if (sdl)
        ShowDesktopWindow(sdl, command);
    if (visible)
        SysPostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
    return true;
}

bool SysMoveWindow(HWND window, int x, int y, int width, int height, bool)
{
    // Turns position and size into edges: x 10 and width 100 give a right edge of 110.
    RECT rect = {x, y, x + width, y + height};
    return SysWindowMove(Plain(window), rect);
}

bool SysSetForegroundWindow(HWND window)
{
    window = Plain(window);
    if (!SysWindowSetForeground(window))
        return false;
    // Null for a window without a desktop counterpart; the call still succeeds then.
    if (void* sdl = SysGetDesktopWindow(window))
        SDL_RaiseWindow(static_cast<SDL_Window*>(sdl));
    return true;
}

HWND SysGetForegroundWindow()
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.hForeground;
}

void SysSetForegroundWindowForTests(HWND window)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.hForeground = window;
}

bool SysGetWindowClass(HWND window, std::u16string& className)
{
    SSysWindowInfo info;
    if (!SysWindowGetInfo(Plain(window), &info))
        return false;
    className = info.className;
    return true;
}

bool SysGetWindowProgram(HWND window, std::u16string& programPath)
{
    SSysWindowInfo info;
    // A pid of 0 counts as no program, and programPath is left as it was.
    if (!SysWindowGetInfo(Plain(window), &info) || info.pid == 0)
        return false;
    programPath = info.programPath;
    return true;
}

bool SysDesktopWindowReady(void* sdlWindow)
{
    if (!sdlWindow)
        return false;
    SState& s = State();
    std::unique_lock<std::recursive_mutex> lock(s.mutex);
    for (auto& [handle, own] : s.windows)
    {
        if (own.pSdl != sdlWindow)
            continue;
        // The value -1 can stand for no command because SW_HIDE is 0 and must still be replayed.
        // On a second call the window is no longer held, so nothing is shown again and the result
        // is still true.
        int command = own.bHeld ? own.nHeldCommand : -1;
        own.bHeld = false;
        lock.unlock();
        if (command >= 0)
            ShowDesktopWindow(own.pSdl, command);
        return true;
    }
    return false;
}

void* SysGetDesktopWindow(HWND window)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.windows.find(Plain(window));
    return it == s.windows.end() ? nullptr : it->second.pSdl;
}

int SysGetSystemMetrics(int index)
{
    SIZE screen = SysGetScreenSize();
    if (index == SM_CXSCREEN)
        return (int)screen.cx;
    if (index == SM_CYSCREEN)
        return (int)screen.cy;
    // Any other index gives 0.
    return 0;
}

void SysSetWindowFaults(const SSysWindowFaults& faults)
{
    SState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.faults = faults;
}
