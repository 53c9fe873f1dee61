#include "platform/kit/CKitTimer.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The rounds of the timers that wait in lock-step, by timer.
struct SLockStep
{
    std::mutex mutex;
    std::condition_variable turn;
    bool on = false;
    std::map<const CKitTimer*, uint64_t> rounds;
};

SLockStep& LockStep()
{
    static SLockStep step;
    return step;
}

constexpr std::chrono::seconds LOCK_STEP_PATIENCE{1};
} // namespace

void CKitTimer::SetLockStep(bool on)
{
    SLockStep& step = LockStep();
    std::lock_guard<std::mutex> lock(step.mutex);
    step.on = on;
    step.rounds.clear();
    step.turn.notify_all();
}

bool CKitTimer::IsLockStep()
{
    SLockStep& step = LockStep();
    std::lock_guard<std::mutex> lock(step.mutex);
    return step.on;
}

bool CKitTimer::WaitForRound() const
{
    SLockStep& step = LockStep();
    std::unique_lock<std::mutex> lock(step.mutex);
    if (!step.on)
        return false;
    auto [mine, joined] = step.rounds.try_emplace(this, 0);
    if (joined)
    {
        // A newcomer joins the round the others wait in.
        uint64_t top = 0;
        for (const auto& [timer, other] : step.rounds)
            top = std::max(top, other);
        mine->second = top > 0 ? top - 1 : 0;
    }
    const uint64_t round = ++mine->second;
    step.turn.notify_all();
    // Another timer has come this far, and none lags behind.
    auto ready = [&] {
        bool partner = false;
        for (const auto& [timer, other] : step.rounds)
        {
            if (timer == this)
                continue;
            if (other < round)
                return false;
            partner = true;
        }
        return partner;
    };
    if (!step.turn.wait_for(lock, LOCK_STEP_PATIENCE, [&] { return !step.on || ready(); }))
        std::erase_if(step.rounds,
                      [&](const auto& entry) { return entry.first != this && entry.second < round; });
    return true;
}

CKitTimer::CKitTimer(CKitRoot*) {}

CKitTimer::~CKitTimer()
{
    SLockStep& step = LockStep();
    std::lock_guard<std::mutex> lock(step.mutex);
    step.rounds.erase(this);
    step.turn.notify_all();
}

CKitTimer::Clock::time_point CKitTimer::Now() const
{
    return Clock::now();
}

void CKitTimer::SleepUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline)
{
    uint64_t starts = m_nStarts;
    m_Restarted.wait_until(lock, deadline, [&] { return starts != m_nStarts; });
}

HRESULT CKitTimer::Start(DWORD framesPerSecond)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nRate = framesPerSecond;
    m_Period = framesPerSecond ? std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                                     (Clock::rep)framesPerSecond
                               : Clock::duration{};
    m_Next = Now() + m_Period;
    m_bHasLast = false;
    m_dAverageSeconds = 0;
    ++m_nStarts;
    m_Restarted.notify_all();
    return S_OK;
}

HRESULT CKitTimer::WaitForNextFrame()
{
    if (WaitForRound())
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        RecordFrame(Now());
        return S_OK;
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_nRate == 0)
    {
        RecordFrame(Now());
        return S_OK;
    }
    Clock::time_point now = Now();
    if (now > m_Next)
    {
        m_Next = now + m_Period;
        RecordFrame(now);
        return INFO_FRAME_LATE;
    }
    uint64_t starts = m_nStarts;
    Clock::time_point deadline = m_Next;
    SleepUntil(lock, deadline);
    if (starts == m_nStarts)
        m_Next = deadline + m_Period;
    RecordFrame(Now());
    return S_OK;
}

void CKitTimer::RecordFrame(Clock::time_point now)
{
    if (m_bHasLast)
    {
        m_LastFrameTime = now - m_Last;
        double seconds = std::chrono::duration<double>(m_LastFrameTime).count();
        m_dAverageSeconds = m_dAverageSeconds > 0 ? m_dAverageSeconds * 0.875 + seconds * 0.125 : seconds;
    }
    m_Last = now;
    m_bHasLast = true;
}

DWORD CKitTimer::GetRate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nRate;
}

DWORD CKitTimer::GetActualRate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_dAverageSeconds <= 0)
        return m_nRate;
    return (DWORD)std::lround(1.0 / m_dAverageSeconds);
}

DWORD CKitTimer::GetLastFrameTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return (DWORD)std::chrono::duration_cast<std::chrono::milliseconds>(m_LastFrameTime).count();
}
