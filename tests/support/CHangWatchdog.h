// Ends the test program when a test hangs. A test that plants a pipe arms one: code that opens the
// pipe by mistake blocks in the open (or the read) until killed, and ctest's timeout would show that
// only after minutes. When the watchdog is not destroyed within its time, it says which test hung and
// what it was doing, and ends the process with status 1.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CHangWatchdog
{
public:
    // what: what the test does meanwhile ("saving beside a planted pipe").
    explicit CHangWatchdog(std::string what, int seconds = 120);
    ~CHangWatchdog();
    CHangWatchdog(const CHangWatchdog&) = delete;
    CHangWatchdog& operator=(const CHangWatchdog&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_bDone = false;
    std::thread m_Thread;
};
