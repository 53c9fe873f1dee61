// The application with a game thread: it is created at the start of Run behind a start gate, calls
// UpdateFrame at its own frame rate while the window thread draws, and is joined at the end of Run. A
// failed allocation on it ends the thread and the run (RanOutOfMemory).
#pragma once

#include "core/app/CDefaultTimer.h"
#include "core/app/CSoundApplication.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class CThreadedApplication : public CSoundApplication
{
public:
    CThreadedApplication(const AppConfig& config, const SoundConfig& soundConfig);
    ~CThreadedApplication() override;

    HRESULT Run() override;
    HRESULT RequestQuit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual HRESULT SetThreadFrameRate(int32_t updatesPerSecond);
    // Holds the game thread at the top of its loop until it is resumed (never from the game thread).
    virtual HRESULT SuspendGameThread();
    virtual HRESULT ResumeGameThread();
    virtual HRESULT UpdateFrame(DWORD frameFlags);

    bool IsGameThread() const;

protected:
    void GameThreadProc();
    void UpdateLoop();

    std::thread m_hThread;
    std::thread::id m_dwThreadId;
    CSharedWord<BOOL> m_bThreadQuit;
    CDefaultTimer m_ThreadTimer;

private:
    HRESULT RunWithThread();

    std::mutex m_GateMutex;
    std::condition_variable m_Gate;
    bool m_bGateOpen;
};
