/*
 * Runs UpdateFrame on a second thread beside the window loop of CApplication::Run. The two threads
 * share the quit flag, the activity flag and a gate guarded by m_GateMutex. The game thread is
 * created with the gate shut and updates nothing until ResumeGameThread opens it. Ending it takes
 * the quit flag first, then the open gate, then the join, because a thread held at the gate cannot
 * see the flag.
 */
#include "core/app/CThreadedApplication.h"

#include "platform/system/SysTime.h"

#include <system_error>

CThreadedApplication::CThreadedApplication(const AppConfig& config, const SoundConfig& soundConfig)
    : CSoundApplication(config, soundConfig), m_bThreadQuit(0), m_bGateOpen(false)
{
}

CThreadedApplication::~CThreadedApplication()
{
    // Run joins the thread on every path; a thread left running here would outlive its object.
    if (m_hThread.joinable())
    {
        m_bThreadQuit = 1;
        ResumeGameThread();
        m_hThread.join();
    }
}

bool CThreadedApplication::IsGameThread() const
{
    return std::this_thread::get_id() == m_dwThreadId;
}

HRESULT CThreadedApplication::Run()
{
    BeginRun();
    HRESULT hr = RunWithThread();
    EndRun();
    return hr;
}

HRESULT CThreadedApplication::RunWithThread()
{
    m_bThreadQuit = 0;
    {
        // Shut before the thread exists, since an earlier Run leaves the gate open at its end.
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_bGateOpen = false;
    }
    try
    {
        m_hThread = std::thread([this] { GameThreadProc(); });
    }
    catch (const std::system_error& e)
    {
        SetError(u"Could not create game thread.", (HRESULT)e.code().value());
        return E_FAIL;
    }
    catch (const std::bad_alloc&)
    {
        m_bOutOfMemory = 1;
        return E_OUTOFMEMORY;
    }
    m_dwThreadId = m_hThread.get_id();
    // Raising the priority needs privileges on Linux: the thread keeps the normal one.
    SysSleep(100);
    int32_t rate = m_Config.nThreadFrameRate;
    m_ThreadTimer.Start((DWORD)(rate != 0 ? rate : (int32_t)m_Config.nFrameRate));

    CApplication::Run();

    m_bThreadQuit = 1;
    ResumeGameThread();
    if (m_hThread.joinable())
    {
        m_hThread.join();
        SysSleep(100);
    }
    m_dwThreadId = std::thread::id();
    return S_OK;
}

HRESULT CThreadedApplication::RequestQuit()
{
    CApplication::RequestQuit();
    m_bThreadQuit = 1;
    return S_OK;
}

LRESULT CThreadedApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Checked before the base class handles the message, while m_bActive still tells the earlier
    // state. The mask below clears the low four bits, which the system uses itself: 0xF063 becomes
    // 0xF060, SC_CLOSE.
    if (message == WM_ACTIVATE && LOWORD(wParam) != 0 && !m_bActive)
        m_ThreadTimer.Start((DWORD)(int32_t)m_Config.nThreadFrameRate);
    else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        m_bThreadQuit = 1;
    return CSoundApplication::WindowProc(window, message, wParam, lParam);
}

HRESULT CThreadedApplication::SetThreadFrameRate(int32_t updatesPerSecond)
{
    if (updatesPerSecond == 0)
        return E_FAIL;
    m_Config.nThreadFrameRate = updatesPerSecond;
    m_ThreadTimer.Start((DWORD)updatesPerSecond);
    return S_OK;
}

// Shuts the gate and returns at once: the thread may still be finishing its frame, and stops when
// it next reaches the top of the loop.
HRESULT CThreadedApplication::SuspendGameThread()
{
    if (!m_hThread.joinable() || IsGameThread())
        return E_FAIL;
    std::lock_guard<std::mutex> lock(m_GateMutex);
    m_bGateOpen = false;
    return S_OK;
}

HRESULT CThreadedApplication::ResumeGameThread()
{
    if (!m_hThread.joinable())
        return S_OK;
    {
        // Set under the mutex so that the change cannot fall between the waiting thread's test and
        // its sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_bGateOpen = true;
    }
    m_Gate.notify_all();
    m_ThreadTimer.Start((DWORD)(int32_t)m_Config.nThreadFrameRate);
    return S_OK;
}

HRESULT CThreadedApplication::UpdateFrame(DWORD)
{
    return S_OK;
}

void CThreadedApplication::GameThreadProc()
{
    ClaimThreadForMemory(true);
    Guarded([this] { UpdateLoop(); });
    ClaimThreadForMemory(false);
}

void CThreadedApplication::UpdateLoop()
{
    DWORD flags = 0;
    for (;;)
    {
        {
            // The start gate, and the hold of a suspension: never while holding anything else.
            std::unique_lock<std::mutex> lock(m_GateMutex);
            m_Gate.wait(lock, [this] { return m_bGateOpen; });
        }
        if (m_bThreadQuit || m_bOutOfMemory)
            break;
        bool runInactive = m_Config.bRunInactive != 0;
        if (m_bActive || runInactive)
        {
            // A failed UpdateFrame ends this thread but does not itself stop the window loop.
            if (!TakeSkippedFrame() && FAILED(UpdateFrame(flags)))
                break;
        }
        // Both flags are set after the frame, reach at most the next UpdateFrame, and are cleared
        // behind it, this one here and FRAME_RESUMED further down.
        flags &= ~FRAME_LATE;
        bool active = m_bActive;
        if ((active && !m_bDisplaySyncs) || (!active && runInactive))
        {
            if (m_ThreadTimer.WaitForNextFrame() == INFO_FRAME_LATE)
            {
                flags |= FRAME_LATE;
                SysSleep(1);
            }
        }
        flags &= ~FRAME_RESUMED;
        if (!m_bThreadQuit && !m_bActive && !runInactive)
        {
            // Polled, so activation or a quit is noticed up to about 250 ms late, and the join can
            // wait that long.
            while (!m_bThreadQuit && !m_bActive && !m_bOutOfMemory)
                SysSleep(250);
            flags |= FRAME_RESUMED;
        }
    }
}
