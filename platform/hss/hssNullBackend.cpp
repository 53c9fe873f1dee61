/*
 * Calls the mix callback from a thread of its own and throws the result away, at the pace of the
 * steady clock. Run wakes about every 10 ms, turns the elapsed time into frames and mixes that
 * many. Pause and the destructor reach it through flags under m_Lock.
 */
#include "platform/hss/hssNullBackend.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr int SCRATCH_FRAMES = 1024;
constexpr auto PERIOD = std::chrono::milliseconds(10);
} // namespace

hssNullBackend::hssNullBackend(int rate, int frameBytes, PFN_HSS_MIX mix, void* context)
    : m_nRate(rate), m_pfnMix(mix), m_pContext(context), m_Scratch((size_t)SCRATCH_FRAMES * frameBytes)
{
    // Started last, when the other members that Run uses are ready.
    m_Thread = std::thread(&hssNullBackend::Run, this);
}

hssNullBackend::~hssNullBackend()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bQuit = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void hssNullBackend::Pause(bool paused)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bPaused = paused;
}

void hssNullBackend::Run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    int64_t remainder = 0; // rate * nanoseconds not yet turned into a frame
    std::unique_lock<std::mutex> hold(m_Lock);
    while (!m_bQuit)
    {
        m_Wake.wait_for(hold, PERIOD, [this] { return m_bQuit; });
        if (m_bQuit)
            break;
        Clock::time_point now = Clock::now();
        int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
        last = now;
        if (m_bPaused)
        {
            remainder = 0;
            continue;
        }
        // At most one second per step, should the process have been stopped for a while.
        elapsed = std::min<int64_t>(elapsed, 1000000000);
        // At 44100 Hz, 10010000 ns give 441 frames and carry 441000000 over, so rounding does not
        // build up into drift.
        int64_t due = elapsed * m_nRate + remainder;
        int64_t frames = due / 1000000000;
        remainder = due % 1000000000;
        // Mixing runs without the lock, so Pause does not wait for it.
        hold.unlock();
        while (frames > 0)
        {
            int chunk = (int)std::min<int64_t>(frames, SCRATCH_FRAMES);
            m_pfnMix(m_pContext, m_Scratch.data(), chunk);
            frames -= chunk;
        }
        hold.lock();
    }
}
