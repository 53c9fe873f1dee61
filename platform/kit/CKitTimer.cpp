#include "platform/kit/CKitTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The timers that take turns in lock-step, in the order they joined, and whose turn it is: each
// timer's step (the work between two waits) runs alone, one timer after the other, so that a run
// repeats whatever the machine's load.
struct SLockStep
{
    std::mutex mutex;
    std::condition_variable turn;
    bool on = false;
    std::vector<const CKitTimer*> order;
    size_t nTurn = 0;
};

SLockStep& LockStep()
{
    static SLockStep step;
    return step;
}

// Long enough for a step that loads a screen on a busy machine; a timer that stays away longer has
// stopped taking turns and leaves the order (it joins again at its next wait).
constexpr std::chrono::seconds LOCK_STEP_PATIENCE{10};
constexpr std::chrono::seconds LOCK_STEP_PARTNER_PATIENCE{1};

void LeaveOrder(SLockStep& step, const CKitTimer* timer)
{
    auto it = std::find(step.order.begin(), step.order.end(), timer);
    if (it == step.order.end())
        return;
    size_t index = (size_t)(it - step.order.begin());
    step.order.erase(it);
    if (index < step.nTurn)
        --step.nTurn;
    if (step.nTurn >= step.order.size())
        step.nTurn = 0;
    step.turn.notify_all();
}
} // namespace

void CKitTimer::SetLockStep(bool on)
{
    SLockStep& step = LockStep();
    std::lock_guard<std::mutex> lock(step.mutex);
    step.on = on;
    step.order.clear();
    step.nTurn = 0;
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
    if (std::find(step.order.begin(), step.order.end(), this) == step.order.end())
    {
        step.order.push_back(this); // a newcomer waits for its turn after the others
        step.turn.notify_all();
    }
    else if (step.order[step.nTurn] == this)
    {
        // This timer's step has ended: the next one's begins.
        step.nTurn = (step.nTurn + 1) % step.order.size();
        step.turn.notify_all();
    }
    // Alone, a timer waits a while for a partner, so that the first steps of a run pair up too.
    if (step.order.size() < 2)
        step.turn.wait_for(lock, LOCK_STEP_PARTNER_PATIENCE,
                           [&] { return !step.on || step.order.size() >= 2; });
    auto mine = [&] { return !step.on || step.order.empty() || step.order[step.nTurn] == this; };
    while (!step.turn.wait_for(lock, LOCK_STEP_PATIENCE, mine))
        LeaveOrder(step, step.order[step.nTurn]);
    return true;
}

CKitTimer::CKitTimer(CKitRoot*) {}

CKitTimer::~CKitTimer()
{
    SLockStep& step = LockStep();
    std::lock_guard<std::mutex> lock(step.mutex);
    LeaveOrder(step, this);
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
