#include "platform/kit/CKitTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// A timer on a clock of the test's own: sleeping moves the clock to the deadline.
class CManualTimer : public CKitTimer
{
public:
    Clock::time_point now{Clock::duration(1000000000)};
    int sleeps = 0;

protected:
    Clock::time_point Now() const override { return now; }
    void SleepUntil(std::unique_lock<std::mutex>&, Clock::time_point deadline) override
    {
        ++sleeps;
        now = deadline;
    }
};
} // namespace

TEST(KitTimer, PacesFramesAndRebasesAfterALateOne)
{
    CManualTimer t;
    ASSERT_EQ(t.Start(50), S_OK); // 20 ms a frame
    auto start = t.now;
    EXPECT_EQ(t.WaitForNextFrame(), S_OK);
    EXPECT_EQ(t.now - start, 20ms);
    t.now += 5ms; // a short frame: still waits for the deadline
    EXPECT_EQ(t.WaitForNextFrame(), S_OK);
    EXPECT_EQ(t.now - start, 40ms);
    EXPECT_EQ(t.GetLastFrameTime(), 20u);
    EXPECT_EQ(t.GetActualRate(), 50u);

    t.now += 55ms; // late: no wait, and the next frame counts from now
    int sleeps = t.sleeps;
    EXPECT_EQ(t.WaitForNextFrame(), INFO_FRAME_LATE);
    EXPECT_EQ(t.sleeps, sleeps);
    auto late = t.now;
    EXPECT_EQ(t.WaitForNextFrame(), S_OK);
    EXPECT_EQ(t.now - late, 20ms); // no catching up
    EXPECT_EQ(t.WaitForNextFrame(), S_OK);
    EXPECT_EQ(t.now - late, 40ms);
}

TEST(KitTimer, RateZeroNeverWaits)
{
    CManualTimer t;
    ASSERT_EQ(t.Start(0), S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.WaitForNextFrame(), S_OK);
    EXPECT_EQ(t.sleeps, 0);
    EXPECT_EQ(t.GetRate(), 0u);
}

// A waiter sleeping towards a deadline an hour away wakes when another thread restarts the timer.
// Without the wake-up this test hangs until ctest's time-out fails it.
TEST(KitTimer, RestartFromAnotherThreadWakesTheWaiter)
{
    class CFarTimer : public CKitTimer
    {
    public:
        std::atomic<bool> sleeping{false};

    protected:
        Clock::time_point Now() const override { return Clock::now() + 1h; }
        void SleepUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) override
        {
            sleeping = true;
            CKitTimer::SleepUntil(lock, deadline + 1h);
        }
    } t;
    ASSERT_EQ(t.Start(1), S_OK);
    HRESULT result = E_FAIL;
    std::thread waiter([&] { result = t.WaitForNextFrame(); });
    while (!t.sleeping)
        std::this_thread::yield();
    ASSERT_EQ(t.Start(0), S_OK);
    waiter.join();
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(t.GetRate(), 0u);
}

// In lock-step two loops take turns whatever their rates: neither runs more than one frame ahead of the
// other, and neither sleeps towards a deadline of the clock.
TEST(KitTimer, LockStepLoopsTakeTurnsWithoutTheClock)
{
    CKitTimer::SetLockStep(true);
    std::atomic<int> frames{0}, ticks{0}, widest{0}, sleeps{0};
    // Each loop owns its timer, which leaves the turns when the loop ends.
    auto loop = [&](DWORD rate, std::atomic<int>& mine, const std::atomic<int>& other) {
        CManualTimer timer;
        EXPECT_EQ(timer.Start(rate), S_OK);
        for (int i = 0; i < 300; ++i)
        {
            ++mine;
            widest = std::max(widest.load(), std::abs(mine - other));
            EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
        }
        sleeps += timer.sleeps;
    };
    std::thread thread([&] { loop(1, ticks, frames); });
    loop(30, frames, ticks);
    thread.join();
    CKitTimer::SetLockStep(false);
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(ticks, 300);
    EXPECT_LE(widest, 1);
    EXPECT_EQ(sleeps, 0);
    EXPECT_FALSE(CKitTimer::IsLockStep());
}

// Once both loops have joined, their steps never overlap and strictly alternate, so that the order of
// drawing and updating in a run does not depend on the machine's load.
TEST(KitTimer, LockStepStepsRunOneAtATimeInTurn)
{
    CKitTimer::SetLockStep(true);
    std::mutex mutex;
    std::vector<char> log;
    std::atomic<int> inside{0}, overlaps{0};
    auto loop = [&](char name) {
        CManualTimer timer;
        EXPECT_EQ(timer.Start(30), S_OK);
        for (int i = 0; i < 200; ++i)
        {
            if (++inside > 1)
                ++overlaps;
            {
                std::lock_guard<std::mutex> lock(mutex);
                log.push_back(name);
            }
            std::this_thread::yield();
            --inside;
            EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
        }
    };
    std::thread thread([&] { loop('u'); });
    loop('d');
    thread.join();
    CKitTimer::SetLockStep(false);
    ASSERT_EQ(log.size(), 400u);
    // The first step of each comes before it joins the turns; from the second on they alternate.
    const std::string steps(log.begin(), log.end());
    int repeats = 0;
    for (size_t i = 3; i < steps.size(); ++i)
        repeats += steps[i] == steps[i - 1];
    EXPECT_EQ(repeats, 0) << steps;
    EXPECT_LE(overlaps.load(), 1) << "only the first steps may overlap";
}
