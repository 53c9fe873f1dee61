/*
 * Carries an application through one run: it opens window, display and input, turns messages and
 * idle time into calls of the virtual hooks, and closes everything again. RunSession takes one
 * message per turn of its loop, or one IdleStep when the queue is empty; StaticWindowProc leads
 * window messages to WindowProc through g_pApplication. Requests to quit, minimize, skip frames or
 * change the mode only set members, which the loop acts on later. Around this lies a watch for
 * failed allocations: BeginRun installs the handlers and the memory reserves, and only the
 * destructor of the watching application takes them away.
 */
#include "core/app/CApplication.h"

#include "core/app/WinMain.h"
#include "core/settings/CRegistryKey.h"
#include "platform/kit/CKitDisplay.h"
#include "platform/kit/CKitInput.h"
#include "platform/kit/CKitRoot.h"
#include "platform/kit/CKitTimer.h"
#include "platform/system/SysAppWindow.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"
#include "platform/system/SysWindow.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

CApplication* g_pApplication = nullptr;

namespace
{
constexpr DWORD CAPS_PACES_FRAMES = 0x10;
constexpr DWORD VK_IGNORED = 0x84;
constexpr DWORD SHFS_TAKE_SCREEN = 0x2A;
constexpr DWORD SHFS_GIVE_SCREEN = 0x15;

bool g_bOrientationAtRunTime = false;
bool g_bOrientationLibrary = true;

// Memory held while a run is watched: the first is given back at the first failed allocation of the
// run's threads, so that the game can still end and save; the second when memory runs out again, so
// that the player can still be told.
constexpr size_t MEMORY_RESERVE = 2 * 1024 * 1024;
constexpr int RESERVE_TO_END = 0;
constexpr int RESERVE_TO_TELL = 1;
// Each slot is emptied by an exchange with null, so a block is freed once even when two threads
// run out together. A null slot is spent or was never filled.
std::atomic<void*> g_apMemoryReserve[2] = {nullptr, nullptr};

void FreeReserves()
{
    for (std::atomic<void*>& reserve : g_apMemoryReserve)
        std::free(reserve.exchange(nullptr));
}

// The application whose handlers are installed, and the handlers they replaced.
std::atomic<CApplication*> g_pMemoryWatcher{nullptr};
std::new_handler g_pfnOtherNewHandler = nullptr;
std::terminate_handler g_pfnOtherTerminate = nullptr;
// The application whose run this thread belongs to (its window thread or game thread).
thread_local CApplication* t_pThreadRun = nullptr;

// The words are read as signed 16-bit values, so a pen dragged left of the window gives x = -1 for
// 0xFFFF and not 65535. Without a display the point stays in window coordinates.
POINT PenPoint(const CKitDisplay* display, LPARAM lParam)
{
    POINT p = {(LONG)(int16_t)LOWORD((uintptr_t)lParam), (LONG)(int16_t)HIWORD((uintptr_t)lParam)};
    if (display)
        display->StylusToDisplay(&p);
    return p;
}

HWND FindTaskbar()
{
    HWND taskbar = SysWindowFind(TASKBAR_CLASS, nullptr);
    if (!taskbar)
        taskbar = SysWindowFind(TASKBAR_CLASS_OLD, nullptr);
    return taskbar;
}
} // namespace

CApplication::CApplication(const AppConfig& config)
    : m_hWnd(0), m_bActive(1), m_bModeChangePending(0), m_nSkipFrames(0), m_bQuit(0), m_bMinimizeRequest(0),
      m_bWasIdle(0), m_nFrameFlags(0), m_bDisplaySyncs(0), m_Config(config), m_pRoot(nullptr),
      m_pDisplay(nullptr), m_pInput(nullptr), m_pTimer(nullptr), m_nSavedOrientation(0), m_hrStartResult(0),
      m_bOutOfMemory(0), m_nRunDepth(0)
{
    // Without a class name the title supplies one: "Game" becomes "Game WndCls". With neither, the
    // name stays empty and OpenSession refuses the missing title.
    if (config.pszClassName)
        m_szClassName = config.pszClassName;
    else if (config.pszTitle)
        m_szClassName = CWString(config.pszTitle) + u" WndCls";
    // When there is no room these become null instead of throwing; OpenSession tests all four
    // before it opens anything.
    m_pRoot = new (std::nothrow) CKitRoot();
    m_pDisplay = new (std::nothrow) CKitDisplay(m_pRoot);
    m_pInput = new (std::nothrow) CKitInput(m_pRoot);
    m_pTimer = new (std::nothrow) CKitTimer(m_pRoot);
}

CApplication::~CApplication()
{
    // The root goes last because the other three were built on it.
    delete m_pTimer;
    delete m_pInput;
    delete m_pDisplay;
    delete m_pRoot;
    if (g_pApplication == this)
        g_pApplication = nullptr;
    if (t_pThreadRun == this)
        t_pThreadRun = nullptr;
    // A failed exchange overwrites its first argument, hence the copy of this. Only the
    // application that installed the handlers puts the old ones back. Destructors of derived
    // classes have run by now, so what they allocate is still covered.
    CApplication* self = this;
    if (g_pMemoryWatcher.compare_exchange_strong(self, nullptr))
    {
        std::set_new_handler(g_pfnOtherNewHandler);
        std::set_terminate(g_pfnOtherTerminate);
        FreeReserves();
    }
}

void CApplication::BeginRun()
{
    // Nested calls only count, so an out-of-memory mark set during the outer run is not cleared by
    // an inner one.
    if (m_nRunDepth++ > 0)
        return;
    m_bOutOfMemory = 0;
    t_pThreadRun = this;
    // Succeeds only when nobody watches yet. A second application leaves the first one's handlers
    // alone and gets no reserves.
    CApplication* none = nullptr;
    if (g_pMemoryWatcher.compare_exchange_strong(none, this))
    {
        g_pfnOtherNewHandler = std::set_new_handler(OnFailedAllocation);
        g_pfnOtherTerminate = std::set_terminate(OnUncaughtException);
    }
    // Only empty slots are filled, so a later run replaces what an earlier one spent and keeps the
    // rest.
    for (std::atomic<void*>& reserve : g_apMemoryReserve)
    {
        // Too little for the reserves is too little to run.
        if (g_pMemoryWatcher.load() == this && reserve.load() == nullptr)
        {
            // malloc does not call the new handler installed above, so a shortage shows as null
            // and makes Run return E_OUTOFMEMORY without opening a session.
            reserve = std::malloc(MEMORY_RESERVE);
            if (reserve.load() == nullptr)
                m_bOutOfMemory = 1;
        }
    }
}

// Leaves handlers, reserves and the thread's mark in place, because saving in the destructors may
// still allocate.
void CApplication::EndRun()
{
    if (m_nRunDepth > 0)
        --m_nRunDepth;
}

void CApplication::TellOutOfMemory() {}

// The mark is thread-local, so this must be called on the very thread that is to be claimed or
// released.
void CApplication::ClaimThreadForMemory(bool claim)
{
    t_pThreadRun = claim ? this : nullptr;
}

void CApplication::NoteOutOfMemory()
{
    CApplication* app = t_pThreadRun;
    if (app == nullptr || app != g_pMemoryWatcher.load())
        return;
    app->m_bOutOfMemory = 1;
    std::free(g_apMemoryReserve[RESERVE_TO_END].exchange(nullptr));
}

bool CApplication::MemoryRanOut()
{
    CApplication* app = g_pMemoryWatcher.load();
    return app != nullptr && app->m_bOutOfMemory != 0;
}

// operator new calls this in a loop: returning means "try again", so each path must free memory,
// throw or end the process. The first failure of a run frees 2 MB and returns; once that slot is
// empty, the next failure on either claimed thread ends the process.
void CApplication::OnFailedAllocation()
{
    CApplication* app = t_pThreadRun;
    if (app == nullptr || app != g_pMemoryWatcher.load())
    {
        // Another thread's failure is its own affair.
        if (g_pfnOtherNewHandler)
            g_pfnOtherNewHandler();
        else
            throw std::bad_alloc();
        return;
    }
    app->m_bOutOfMemory = 1;
    if (void* reserve = g_apMemoryReserve[RESERVE_TO_END].exchange(nullptr))
    {
        std::free(reserve); // the allocation is tried again
        return;
    }
    // Out of memory again. Passed on, the failure could reach a destructor that saves, which cannot pass
    // it on, or leave null results to code that goes on: the process ends here instead.
    EndOutOfMemory(app);
}

void CApplication::OnUncaughtException()
{
    // A failed allocation that no one caught (on a thread of its own, or in a destructor) ends the game
    // as memory running out again does; anything else as it would have.
    bool outOfMemory = false;
    // The exception is thrown again only to learn its type. Both catch blocks must swallow it,
    // since nothing may escape a terminate handler.
    try
    {
        if (std::exception_ptr uncaught = std::current_exception())
            std::rethrow_exception(uncaught);
    }
    catch (const std::bad_alloc&)
    {
        outOfMemory = true;
    }
    catch (...)
    {
    }
    // Asks for the watcher and not for the thread's mark, so a bad_alloc left uncaught on an
    // unclaimed thread counts too.
    CApplication* app = g_pMemoryWatcher.load();
    if (outOfMemory && app != nullptr)
        EndOutOfMemory(app);
    if (g_pfnOtherTerminate)
        g_pfnOtherTerminate();
    // A terminate handler must not return, so this covers the case of no earlier handler.
    std::abort();
}

void CApplication::EndOutOfMemory(CApplication* app)
{
    app->m_bOutOfMemory = 1;
    // Telling the player may allocate and fail, which leads back here through the new handler. The
    // second entry on the same thread then skips the telling and goes straight to the end of the
    // process.
    static thread_local bool t_bEnding = false;
    if (!t_bEnding)
    {
        t_bEnding = true; // a failure while telling ends at once
        // Freed just before the call, to give TellOutOfMemory room to work in.
        std::free(g_apMemoryReserve[RESERVE_TO_TELL].exchange(nullptr));
        app->TellOutOfMemory();
    }
    std::fputs("out of memory: what is not saved yet is lost\n", stderr);
    std::fflush(stderr);
    SysTerminateProcess(EXIT_LOW_MEMORY);
}

CKitSurface* CApplication::GetBackBuffer() const
{
    return m_pDisplay ? m_pDisplay->GetBackBuffer() : nullptr;
}

HRESULT CApplication::Run()
{
    BeginRun();
    HRESULT hr = m_bOutOfMemory ? E_OUTOFMEMORY : RunSession();
    EndRun();
    return hr;
}

// A failure to open is returned as such. Once the session is open the result is S_OK, even if
// OnStart or the graphics fail; that failure is found through GetStartResult.
HRESULT CApplication::RunSession()
{
    m_hrStartResult = 0;
    HRESULT hr = S_OK;
    if (!Guarded([&] { hr = OpenSession(); }))
    {
        // What was opened before memory ran out is closed again.
        Guarded([&] {
            CloseDisplay();
            m_pInput->Close();
            if (m_hWnd)
                DestroyMainWindow();
        });
        hr = E_OUTOFMEMORY;
    }
    if (hr == S_FALSE)
        return S_OK; // another window of this class and title took over
    if (FAILED(hr))
    {
        m_hrStartResult = hr;
        return hr;
    }

    // Forgets a quit request left from an earlier run or made while the session was opening.
    m_bQuit = 0;
    Guarded([&] {
        hr = OnStart();
        if (SUCCEEDED(hr) && !m_bQuit)
        {
            hr = OnDisplayOpened(m_pDisplay, m_Config.hInstance);
            if (SUCCEEDED(hr) && !m_bQuit)
                hr = RestoreGraphics(m_pDisplay, m_Config.hInstance);
        }
    });
    // The quit mark skips the loop but not the closing steps, so OnStop also runs after an OnStart
    // that failed and must cope with a half-made state.
    if (FAILED(hr))
    {
        m_hrStartResult = hr;
        m_bQuit = 1;
    }
    m_pTimer->Start((DWORD)(int32_t)m_Config.nFrameRate);

    bool fatal = false, quitMessage = false;
    // Guarded sets m_bOutOfMemory when a step throws bad_alloc, so the turn that failed is the
    // last one.
    while (!m_bQuit && !quitMessage && !m_bOutOfMemory)
    {
        Guarded([&] {
            MSG msg;
            if (SysPeekMessage(&msg))
            {
                if (msg.message == WM_QUIT)
                {
                    quitMessage = true;
                    fatal = (int)(intptr_t)msg.wParam == QUIT_CODE_FATAL;
                    // Leaves only the lambda; the loop itself ends on quitMessage. A wParam of
                    // 1234 also sets fatal, and OnStop is then passed over.
                    return;
                }
                SysDispatchMessage(&msg);
            }
            else if (FAILED(IdleStep()))
            {
                m_bQuit = 1;
            }
        });
    }

    // Each step of the end is taken even when an earlier one ran out of memory.
    if (!fatal)
        Guarded([&] { OnStop(); });
    Guarded([&] { CloseDisplay(); });
    Guarded([&] { m_pInput->Close(); });
    Guarded([&] { DestroyMainWindow(); });
    return S_OK;
}

// The order is checks, resources, window, display, input. Each failing step undoes the earlier
// ones in reverse, so the caller has nothing to close after a failure result; only an exception
// leaves that to RunSession.
HRESULT CApplication::OpenSession()
{
    if (!m_pRoot || !m_pDisplay || !m_pInput || !m_pTimer || !m_pRoot->IsUsable())
    {
        SetError(u"Out of memory.", 0);
        return E_FAIL;
    }
    if (!m_Config.hInstance || !m_Config.pszTitle)
    {
        SetError(u"Invalid configuration.", 0);
        return E_FAIL;
    }
    // Looked for before InitInstance, so a second start loads nothing and just brings the running
    // window to the front.
    if (HWND other = SysWindowFind(m_szClassName.GetString(), m_Config.pszTitle))
    {
        SysSetForegroundWindow(other | 1);
        return S_FALSE;
    }
    HRESULT hr = InitInstance();
    if (FAILED(hr))
        return hr;
    hr = CreateMainWindow();
    if (FAILED(hr))
        return hr;
    hr = OpenDisplay();
    if (FAILED(hr))
    {
        DestroyMainWindow();
        return hr;
    }
    hr = m_pInput->Open();
    if (FAILED(hr))
    {
        CloseDisplay();
        DestroyMainWindow();
        return hr;
    }
    return S_OK;
}

HRESULT CApplication::RequestQuit()
{
    m_bQuit = 1;
    return S_OK;
}

HRESULT CApplication::RequestMinimize()
{
    m_bMinimizeRequest = 1;
    return S_OK;
}

HRESULT CApplication::SkipFrames(DWORD count)
{
    if (count == 0)
        return E_FAIL;
    // Replaces the count and does not add to it: 3 followed by 5 skips five frames, less those
    // already taken.
    m_nSkipFrames = count;
    return S_OK;
}

// The count may be set anew while it is being lowered. The exchange stores n - 1 only if the count
// is still n; otherwise the loop goes on with the value found, so a new count is not overwritten
// by a stale one.
bool CApplication::TakeSkippedFrame()
{
    DWORD n = m_nSkipFrames;
    while (n > 0)
    {
        DWORD expected = n;
        if (m_nSkipFrames.CompareExchange(expected, n - 1))
            return true;
        n = expected;
    }
    return false;
}

HRESULT CApplication::SetFrameRate(int32_t framesPerSecond)
{
    // When the display paces the frames itself, the wanted rate is dropped and 0 is stored, as
    // OpenDisplay did.
    if ((m_pDisplay->GetCapabilities() & CAPS_PACES_FRAMES) && m_bDisplaySyncs)
        framesPerSecond = 0;
    m_Config.nFrameRate = framesPerSecond;
    m_pTimer->Start((DWORD)framesPerSecond);
    return S_OK;
}

HRESULT CApplication::SetDisplayMode(DWORD mode)
{
    // Only noted here. IdleStep makes the change before its next frame, so the mode never switches
    // in the middle of a draw; of several calls before that, the last one counts.
    m_Config.dwDisplayMode = mode;
    m_bModeChangePending = 1;
    return S_OK;
}

HRESULT CApplication::SetError(const WCHAR* text, HRESULT code)
{
    if (!text)
    {
        m_szError = u"Invalid error code description.";
        return E_FAIL;
    }
    // Two codes replace the caller's text with a fixed one. For others the code is added in hex,
    // so code 0x1F gives a second line "Error code=0x1f.", while code 0 leaves the text alone.
    if (code == ERR_DISPLAY_NOT_16BIT)
    {
        m_szError = u"This application requires a 16-bit Pocket PC or Smartphone.";
    }
    else if (code == ERR_GX_MISSING)
    {
        m_szError =
            u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder on this "
            u"device.";
    }
    else
    {
        m_szError = text;
        if (code != 0)
        {
            CWString line;
            line.Format("\nError code=0x%x.", (unsigned)code);
            m_szError += line;
        }
    }
    return S_OK;
}

// This hook and OnStart can stop a start by returning a failure. The results of OnStop, OnSuspend,
// OnResume and the key and pen hooks below are not looked at by their callers here.
HRESULT CApplication::InitInstance()
{
    return S_OK;
}

HRESULT CApplication::OnStart()
{
    return S_OK;
}

HRESULT CApplication::OnStop()
{
    return S_OK;
}

HRESULT CApplication::OnSuspend()
{
    return S_OK;
}

HRESULT CApplication::OnResume()
{
    return S_OK;
}

HRESULT CApplication::OnKeyDown(DWORD, const KitKeyList*)
{
    return S_OK;
}

HRESULT CApplication::OnKeyUp(DWORD, const KitKeyList*)
{
    return S_OK;
}

HRESULT CApplication::OnPenDown(int, int)
{
    return S_OK;
}

HRESULT CApplication::OnPenUp(int, int)
{
    return S_OK;
}

HRESULT CApplication::OnPenDblClick(int, int)
{
    return S_OK;
}

HRESULT CApplication::OnPenMove(int, int)
{
    return S_OK;
}

HRESULT CApplication::CreateMainWindow()
{
    UINT style = CS_VREDRAW | CS_HREDRAW | (m_Config.bDoubleClicks ? CS_DBLCLKS : 0);
    if (!SysRegisterClass(m_szClassName.GetString(), style, StaticWindowProc, (UINT)m_Config.nIconId))
    {
        SetError(u"Could not register main window class.", 0);
        return E_FAIL;
    }
    // The object pointer comes back as the lParam of WM_CREATE, where StaticWindowProc picks it
    // up.
    m_hWnd = SysCreateWindow(m_szClassName.GetString(), m_Config.pszTitle, true, this);
    if (!m_hWnd)
    {
        // The class is given back so that a further attempt can register it again.
        SysUnregisterClass(m_szClassName.GetString());
        // The window record that could not be written is named, with the reason.
        std::string why = SysWindowCreateError();
        SetError(why.empty()
                     ? u"Could not create main window."
                     : (u"Could not create main window (" + SysUtf8ToUtf16(why.c_str()) + u").").c_str(),
                 0);
        return E_FAIL;
    }
    SysShowWindow(m_hWnd, SW_SHOW);
    SetFullScreen(m_hWnd, true);
    // Must be read before the next line changes it; DestroyMainWindow restores this value.
    m_nSavedOrientation = GetScreenOrientation();
    SetScreenOrientation(0);
    return S_OK;
}

HRESULT CApplication::DestroyMainWindow()
{
    // The screen is given back while the window still exists, since SetFullScreen needs its
    // handle. DISPLAY_MODE_NO_CLOSE_FS leaves orientation and taskbar as they are.
    if (!(m_Config.dwDisplayMode & DISPLAY_MODE_NO_CLOSE_FS))
    {
        SetScreenOrientation(m_nSavedOrientation);
        SetFullScreen(m_hWnd, false);
    }
    if (m_hWnd)
    {
        SysDestroyWindow(m_hWnd);
        SysUnregisterClass(m_szClassName.GetString());
        // A zero handle makes a second call skip the destruction.
        m_hWnd = 0;
    }
    return S_OK;
}

HRESULT CApplication::OpenDisplay()
{
    // Mode 0 means no change: the display opens in the mode it has.
    if (m_Config.dwDisplayMode != 0)
    {
        HRESULT hr = m_pDisplay->SetDisplayMode(m_Config.dwDisplayMode);
        if (FAILED(hr))
        {
            SetError(u"Could not change display mode.", hr);
            return hr;
        }
    }
    HRESULT hr =
        m_pDisplay->Open(m_Config.dwDisplayFlags, SysGetDesktopWindow(m_hWnd), m_Config.anDisplayArgs);
    if (FAILED(hr))
    {
        SetError(u"Could not open display.", hr);
        return hr;
    }
    if ((m_Config.dwDisplayFlags & DISPLAY_FLAG_ASK_SYNC) &&
        (m_pDisplay->GetCapabilities() & CAPS_PACES_FRAMES))
    {
        // Written into the configuration, so that each later restart of the timer, on activation
        // or after a mode change, uses 0 as well.
        m_Config.nFrameRate = 0;
        m_bDisplaySyncs = 1;
    }
    return S_OK;
}

HRESULT CApplication::CloseDisplay()
{
    m_pDisplay->Close();
    return S_OK;
}

// One turn without messages: pending requests, drawing, flip, waiting, then lost surfaces. The
// frame flags are worked out after the drawing, so each tells the next turn's DrawFrame what
// happened in this one. A failure result ends the loop.
HRESULT CApplication::IdleStep()
{
    if (m_bModeChangePending)
    {
        HRESULT hr = m_pDisplay->SetDisplayMode(m_Config.dwDisplayMode);
        if (FAILED(hr))
        {
            SetError(u"Could not change display mode.", hr);
            return hr;
        }
        hr = OnDisplayOpened(m_pDisplay, m_Config.hInstance);
        if (FAILED(hr))
            return hr;
        hr = RestoreGraphics(m_pDisplay, m_Config.hInstance);
        if (FAILED(hr))
            return hr;
        m_pTimer->Start((DWORD)(int32_t)m_Config.nFrameRate);
        // Cleared only after the display and the graphics are ready in the new mode; a failure on
        // the way ends the run with the request still set.
        m_bModeChangePending = 0;
    }
    if (m_bMinimizeRequest)
    {
        // Posted and not done here, so that the current turn finishes with display and input still
        // open.
        SysPostMessage(m_hWnd, WM_SUSPEND_APP, 0, 0);
        m_bMinimizeRequest = 0;
    }
    bool active = m_bActive;
    bool running = active || m_Config.bRunInactive;
    // A skipped frame leaves out the drawing only; flip and timer go on, so the pace is kept.
    if (running && !TakeSkippedFrame())
    {
        HRESULT hr = DrawFrame(GetBackBuffer(), m_nFrameFlags);
        if (FAILED(hr))
            return hr;
    }
    if (active)
        m_pDisplay->Flip();

    m_nFrameFlags &= ~FRAME_LATE;
    if (running && m_pTimer->WaitForNextFrame() == INFO_FRAME_LATE)
        m_nFrameFlags |= FRAME_LATE;

    m_nFrameFlags &= ~FRAME_RESUMED;
    // An idle turn waits instead of drawing. The first running turn after it draws without
    // FRAME_RESUMED and then sets the flag, so the second one sees it, for a single turn.
    if (!running)
    {
        SysWaitMessage(250);
        m_bWasIdle = 1;
    }
    else if (m_bWasIdle)
    {
        m_bWasIdle = 0;
        m_nFrameFlags |= FRAME_RESUMED;
    }

    m_nFrameFlags &= ~FRAME_RESTORED;
    // Surfaces must be restored before RestoreGraphics can fill them again. FRAME_RESTORED then
    // reaches the next frame.
    if (m_bActive && m_pDisplay->GetSurfaceStatus() == ERR_SURFACES_LOST)
    {
        m_pDisplay->RestoreSurfaces();
        HRESULT hr = RestoreGraphics(m_pDisplay, m_Config.hInstance);
        if (FAILED(hr))
            return hr;
        m_nFrameFlags |= FRAME_RESTORED;
    }
    SysSleep(0);
    return S_OK;
}

LRESULT CApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        SysPostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != 0)
        {
            // An activation while already active must do nothing: SetFullScreen raises a counter
            // at each call. Input and display are reopened before OnResume, so the hook can use
            // both, and the timer restarts last.
            if (!m_bActive)
            {
                SetFullScreen(window, true);
                m_pInput->Open();
                m_pDisplay->Resume();
                m_bActive = 1;
                OnResume();
                m_pTimer->Start((DWORD)(int32_t)m_Config.nFrameRate);
            }
        }
        else if (!m_Config.bKeepForeground)
        {
            // Losing the focus only raises the request; the suspension comes later through
            // IdleStep and WM_SUSPEND_APP.
            RequestMinimize();
        }
        else if (!m_bQuit && m_bActive)
        {
            SysSetForegroundWindow(window);
        }
        return 0;
    case WM_KEYDOWN: {
        // Auto-repeat is dropped, so a held key gives one OnKeyDown.
        if (lParam & KEY_REPEAT_BIT)
            return 0;
        KitKeyList keys = {};
        m_pInput->GetKeyList(&keys);
        if ((DWORD)wParam == VK_IGNORED)
            return 0;
        OnKeyDown((DWORD)wParam, &keys);
        return 0;
    }
    case WM_KEYUP: {
        KitKeyList keys = {};
        m_pInput->GetKeyList(&keys);
        OnKeyUp((DWORD)wParam, &keys);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam for itself, so they are masked off before
        // comparing. Returning 0 keeps the default handler from closing the window; the loop ends
        // by itself and OnStop still runs.
        if ((wParam & 0xFFF0) == SC_CLOSE)
        {
            m_bQuit = 1;
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_bActive)
        {
            POINT p = PenPoint(m_pDisplay, lParam);
            OnPenMove(p.x, p.y);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        POINT p = PenPoint(m_pDisplay, lParam);
        OnPenDown(p.x, p.y);
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT p = PenPoint(m_pDisplay, lParam);
        OnPenUp(p.x, p.y);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        POINT p = PenPoint(m_pDisplay, lParam);
        OnPenDblClick(p.x, p.y);
        return 0;
    }
    case WM_SUSPEND_APP:
        // OnSuspend comes first, while the window is full screen and input and display are still
        // open. The test makes a second message harmless after the first has cleared m_bActive.
        if (m_bActive)
        {
            OnSuspend();
            m_bActive = 0;
            SetFullScreen(window, false);
            SysShowWindow(window, SW_MINIMIZE);
            m_pInput->Close();
            m_pDisplay->Suspend();
        }
        return 0;
    default:
        break;
    }
    return SysDefWindowProc(window, message, wParam, lParam);
}

LRESULT CApplication::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        g_pApplication = reinterpret_cast<CApplication*>(lParam);
    // Messages that arrive before the first WM_CREATE have no object yet and get the default
    // handling.
    CApplication* app = g_pApplication;
    if (!app)
        return SysDefWindowProc(window, message, wParam, lParam);
    LRESULT result = 0;
    // A bad_alloc is caught here, before it could pass through the window system's dispatch code;
    // the message then answers 0 and the run ends at its next turn.
    app->Guarded([&] { result = app->WindowProc(window, message, wParam, lParam); });
    return result;
}

HRESULT SetFullScreen(HWND window, bool on)
{
    HWND taskbar = FindTaskbar();
    CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, true);
    if (on)
    {
        // The shell call by ordinal 21 has nothing to do on a desktop.
        SysShellFullScreen(window, SHFS_TAKE_SCREEN);
        if (taskbar)
            SysShowWindow(taskbar, SW_HIDE);
        SysMoveWindow(window, 0, 0, SysGetSystemMetrics(SM_CXSCREEN), SysGetSystemMetrics(SM_CYSCREEN), true);
        // A missing value counts as none: it becomes 1, and a present 2 becomes 3. Giving the
        // screen back writes 0 whatever the count was.
        DWORD count = key.ReadDword(FS_GAME_ACTIVE_VALUE, REG_NO_DEFAULT);
        key.WriteDword(FS_GAME_ACTIVE_VALUE, count == REG_NO_DEFAULT ? 1 : count + 1);
    }
    else
    {
        if (taskbar)
            SysShowWindow(taskbar, SW_SHOW);
        SysShellFullScreen(window, SHFS_GIVE_SCREEN);
        key.WriteDword(FS_GAME_ACTIVE_VALUE, 0);
    }
    return S_OK;
}

void SetOrientationBinding(bool bindAtRunTime)
{
    g_bOrientationAtRunTime = bindAtRunTime;
}

void SetOrientationLibraryPresent(bool present)
{
    g_bOrientationLibrary = present;
}

void SetScreenOrientation(DWORD orientation)
{
    // The library's presence matters only with run-time binding; otherwise the system call is made
    // regardless.
    if (g_bOrientationAtRunTime && !g_bOrientationLibrary)
        return;
    SysSetScreenOrientation(orientation);
}

DWORD GetScreenOrientation()
{
    if (g_bOrientationAtRunTime && !g_bOrientationLibrary)
        return 0;
    return SysGetScreenOrientation();
}
