// The base of the application chain: the main window, the graphics kit's root, display, input and
// frame timer, the message loop of the window thread with one frame whenever the queue is empty,
// activation and suspension, full screen with the taskbar hidden, the error text that decides
// between an ordinary and a fatal end, and the end of a run that ran out of memory.
#pragma once

#include "core/app/AppConfig.h"
#include "core/base/CWString.h"
#include "core/settings/KeeperNames.h"
#include "platform/kit/KitTypes.h"
#include "platform/system/SysMessages.h"

#include <new>

class CKitRoot;
class CKitDisplay;
class CKitInput;
class CKitTimer;
class CKitSurface;

// Frame flags passed to DrawFrame and UpdateFrame.
constexpr DWORD FRAME_LATE = 0x1;
constexpr DWORD FRAME_RESUMED = 0x2;
constexpr DWORD FRAME_RESTORED = 0x4;

constexpr UINT WM_SUSPEND_APP = WM_USER + 1;
// The quit code of a fatal end: the loop ends without OnStop.
constexpr int QUIT_CODE_FATAL = 1234;

class CApplication
{
public:
    explicit CApplication(const AppConfig& config);
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    virtual HRESULT Run();
    virtual HRESULT RequestQuit();
    virtual HRESULT RequestMinimize();
    virtual HRESULT SkipFrames(DWORD count);
    virtual HRESULT SetFrameRate(int32_t framesPerSecond);
    virtual HRESULT SetDisplayMode(DWORD mode);
    virtual HRESULT SetError(const WCHAR* text, HRESULT code);
    virtual HRESULT InitInstance();
    virtual HRESULT OnDisplayOpened(CKitDisplay* display, void* instance) = 0;
    virtual HRESULT RestoreGraphics(CKitDisplay* display, void* instance) = 0;
    virtual HRESULT DrawFrame(CKitSurface* backBuffer, DWORD frameFlags) = 0;
    virtual HRESULT OnStart();
    virtual HRESULT OnStop();
    virtual HRESULT OnSuspend();
    virtual HRESULT OnResume();
    virtual HRESULT OnKeyDown(DWORD vk, const KitKeyList* keys);
    virtual HRESULT OnKeyUp(DWORD vk, const KitKeyList* keys);
    virtual HRESULT OnPenDown(int x, int y);
    virtual HRESULT OnPenUp(int x, int y);
    virtual HRESULT OnPenDblClick(int x, int y);
    virtual HRESULT OnPenMove(int x, int y);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const WCHAR* GetError() const { return m_szError.GetString(); }
    // The first failure of the last Run's start (checks, resources, window, display, input, OnStart,
    // OnDisplayOpened, RestoreGraphics), or 0.
    HRESULT GetStartResult() const { return m_hrStartResult; }
    const WCHAR* GetClassName() const { return m_szClassName.GetString(); }
    HWND GetWindow() const { return m_hWnd; }
    CKitRoot* GetRoot() const { return m_pRoot; }
    CKitDisplay* GetDisplay() const { return m_pDisplay; }
    CKitSurface* GetBackBuffer() const;
    CKitInput* GetInput() const { return m_pInput; }
    CKitTimer* GetTimer() const { return m_pTimer; }
    bool DisplayAsksSync() const { return (m_Config.dwDisplayFlags & DISPLAY_FLAG_ASK_SYNC) != 0; }
    // Whether an allocation of the window thread or the game thread failed since the last Run began: the
    // run then ends at its next turn, as an ordinary end, and the destructors save. From Run on until the
    // application goes, the first such failure gets a reserve of memory back and the allocation is tried
    // again; one that fails after that ends the process at once with EXIT_LOW_MEMORY, after
    // TellOutOfMemory, saying on stderr that what is not saved yet is lost. So does a failed allocation
    // that no code catches, on any thread.
    bool RanOutOfMemory() const { return m_bOutOfMemory != 0; }
    // Tells the player that memory ran out (nothing here).
    virtual void TellOutOfMemory();
    // An allocation that failed without the new handler (a null from malloc, E_OUTOFMEMORY from a load)
    // on a thread of the watched run: the run ends at its next turn as when its allocation fails, and the
    // reserve to end with is given back. Nothing on another thread or without a watched run.
    static void NoteOutOfMemory();
    // Whether an allocation of the watched run's threads failed (false without one): a load that fails
    // then is not taken for damage.
    static bool MemoryRanOut();

protected:
    // The first of nested calls begins the watch of failed allocations of the calling thread (the window
    // thread); EndRun ends a call.
    void BeginRun();
    void EndRun();
    // Counts the calling thread's failed allocations as the run's (false: no longer).
    void ClaimThreadForMemory(bool claim);
    // Runs a step; a failed allocation that reaches it ends the run, and the result is false.
    template <class F>
    bool Guarded(F&& step)
    {
        try
        {
            step();
            return true;
        }
        catch (const std::bad_alloc&)
        {
            m_bOutOfMemory = 1;
            return false;
        }
    }
    // Run's checks and the opening of the resources, the window, the display and the input: 0, S_FALSE
    // when another window of this class and title exists, or the failure (with what was opened closed).
    HRESULT OpenSession();
    HRESULT CreateMainWindow();
    HRESULT DestroyMainWindow();
    HRESULT OpenDisplay();
    HRESULT CloseDisplay();
    HRESULT IdleStep();
    // Takes one frame from the skip count; false when it is 0.
    bool TakeSkippedFrame();

    HWND m_hWnd;
    CSharedWord<BOOL> m_bActive;
    BOOL m_bModeChangePending;
    CSharedWord<DWORD> m_nSkipFrames;
    CSharedWord<BOOL> m_bQuit;
    CSharedWord<BOOL> m_bMinimizeRequest;
    BOOL m_bWasIdle;
    CWString m_szError;
    CWString m_szClassName;
    DWORD m_nFrameFlags;
    BOOL m_bDisplaySyncs;
    AppConfig m_Config;
    CKitRoot* m_pRoot;
    CKitDisplay* m_pDisplay;
    CKitInput* m_pInput;
    CKitTimer* m_pTimer;
    DWORD m_nSavedOrientation;
    HRESULT m_hrStartResult;
    CSharedWord<BOOL> m_bOutOfMemory;
    int m_nRunDepth;

private:
    // The new handler and the terminate handler while an application watches: see RanOutOfMemory.
    static void OnFailedAllocation();
    static void OnUncaughtException();
    // Tells, says on stderr that what is not saved yet is lost, and ends with EXIT_LOW_MEMORY.
    [[noreturn]] static void EndOutOfMemory(CApplication* app);
    // Run without the watch.
    HRESULT RunSession();
};

extern CApplication* g_pApplication;

// Takes (on) or gives back (off) the whole screen for a window: taskbar, shell flags, window size and
// the full-screen counter shared with the keeper.
HRESULT SetFullScreen(HWND window, bool on);
void SetScreenOrientation(DWORD orientation);
DWORD GetScreenOrientation();
// The QVGA build binds the orientation call at run time: each call looks for the system library and
// skips the call when it is missing (the getter then gives 0).
void SetOrientationBinding(bool bindAtRunTime);
// Whether the library of the orientation call can be found (tests may take it away).
void SetOrientationLibraryPresent(bool present);
