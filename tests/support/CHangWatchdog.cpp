/*
 * A second thread waits on a condition variable with a time limit. Either the destructor sets the
 * flag in time, wakes the thread and joins it, or the thread ends the process.
 */
#include "tests/support/CHangWatchdog.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

CHangWatchdog::CHangWatchdog(std::string what, int seconds)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "a test";
    m_Thread = std::thread([this, test = std::move(test), what = std::move(what), seconds] {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The flag is checked before waiting and after each wake-up, so an early notify is not
        // lost.
        if (m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_bDone; }))
            return;
        std::fprintf(stderr, "%s hung for %d s while %s: something opened a planted pipe or waits forever\n",
                     test.c_str(), seconds, what.c_str());
        // _exit does not flush stdio.
        std::fflush(stderr);
        ::_exit(1);
    });
}

CHangWatchdog::~CHangWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bDone = true;
    }
    m_Done.notify_one();
    m_Thread.join();
}
