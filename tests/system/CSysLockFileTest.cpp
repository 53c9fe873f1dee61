#include "platform/system/CSysLockFile.h"
#include "platform/system/SysFd.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
// Kept once, when the next lock is about to be taken with its file open.
std::atomic<std::promise<void>*> g_pOpened{nullptr};
void TellOpened(const char*)
{
    if (std::promise<void>* opened = g_pOpened.exchange(nullptr))
        opened->set_value();
}
} // namespace

// A writer has the lock file open and waits for the writer before it, while the file gets a second name,
// is moved to another name or loses its name. Once the writer before lets go, the waiting writer holds
// the file at the lock's name, so that a third writer finds the lock held instead of taking the name for
// a file of its own.
TEST(CSysLockFile, AWriterWhoseFileChangesNamesWhileItWaitsNeverHoldsItBesideAnother)
{
    const struct
    {
        const char* change;
        int (*pfnChange)(const char* lock, const char* other);
    } cases[] = {
        {"a second name is made", [](const char* lock, const char* other) { return ::link(lock, other); }},
        {"it is moved", [](const char* lock, const char* other) { return ::rename(lock, other); }},
        {"its name is removed", [](const char* lock, const char*) { return ::unlink(lock); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        CTestDir dir;
        const std::string lock = dir.Path("registry.txt.lock").string();
        const std::string other = dir.Path("other").string();
        CHangWatchdog watchdog(std::string("taking the writers' lock while ") + c.change);

        auto before = std::make_unique<CSysLockFile>(lock, true);
        ASSERT_TRUE(before->Held());
        std::promise<void> opened, taken, done;
        g_pOpened = &opened;
        SysSetBeforeLockHook(TellOpened);
        bool held = false;
        std::thread waiter([&] {
            CSysLockFile mine(lock, true);
            held = mine.Held();
            taken.set_value();
            done.get_future().wait();
        });
        // The waiter's file is open and the lock is still the first writer's.
        opened.get_future().wait();
        EXPECT_EQ(c.pfnChange(lock.c_str(), other.c_str()), 0);
        before.reset();
        taken.get_future().wait();
        EXPECT_TRUE(held);

        int fd = -1;
        errno = 0;
        EXPECT_FALSE(SysLockOwnFile(&fd, lock.c_str(), O_RDWR, 0644, LOCK_EX | LOCK_NB));
        EXPECT_EQ(errno, EWOULDBLOCK);
        if (fd >= 0)
            ::close(fd);
        std::filesystem::remove(other);
        done.set_value();
        waiter.join();
        SysSetBeforeLockHook(nullptr);
    }
}
