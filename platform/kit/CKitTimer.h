// The frame timer: paces a loop at a frame rate on the steady clock. Thread-safe: one thread may
// restart it while another waits.
#pragma once

#include "platform/kit/KitTypes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class CKitRoot;

class CKitTimer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CKitTimer(CKitRoot* root = nullptr);
    virtual ~CKitTimer();
    CKitTimer(const CKitTimer&) = delete;
    CKitTimer& operator=(const CKitTimer&) = delete;

    // Starts anew at a rate; 0 means that waiting returns at once. A thread waiting meanwhile wakes.
    HRESULT Start(DWORD framesPerSecond);
    // Waits until the next frame is due. A frame that is already late is not waited for: the timer
    // counts the next frame from now and returns INFO_FRAME_LATE.
    HRESULT WaitForNextFrame();

    DWORD GetRate() const;
    // Frames per second measured over the recent waits (the set rate before the second wait).
    DWORD GetActualRate() const;
    // Milliseconds between the last two waits.
    DWORD GetLastFrameTime() const;

    // Lock-step, a test hook of the headless display: the timers no longer follow the clock. A wait
    // returns once every other timer that waits has waited as often, so the drawing loop and the game
    // thread take turns at full speed, one update for each frame. A timer alone waits for a second
    // one; one that has not come within a second is left out until it waits again. Turning it off
    // wakes every waiter.
    static void SetLockStep(bool on);
    static bool IsLockStep();

protected:
    virtual Clock::time_point Now() const;
    // Sleeps (with the lock released) until the deadline or until Start is called.
    virtual void SleepUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);

private:
    void RecordFrame(Clock::time_point now);
    // False when lock-step is off; else ends this timer's step and waits for its next turn.
    bool WaitForRound() const;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Restarted;
    DWORD m_nRate = 0;
    Clock::duration m_Period{};
    Clock::time_point m_Next{};
    uint64_t m_nStarts = 0;
    bool m_bHasLast = false;
    Clock::time_point m_Last{};
    Clock::duration m_LastFrameTime{};
    double m_dAverageSeconds = 0;
};
