#include "platform/system/SysInstance.h"
#include "tests/support/RegistryTestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

TEST(SysInstance, HolderOfTheLockIsKnownToOtherProcesses)
{
    CTempRegistryDir dir("holder");
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    EXPECT_EQ(SysRunOnceHolder(name), 0); // no lock file yet

    pid_t holder = StartHolder([&] { return SysAcquireRunOnce(name); });
    ASSERT_GT(holder, 0);
    EXPECT_EQ(SysRunOnceHolder(name), (int)holder);
    EXPECT_FALSE(SysAcquireRunOnce(name));
    KillChild(holder);
    // The file still names the process that is gone, but nobody holds the lock.
    EXPECT_EQ(SysRunOnceHolder(name), 0);

    ASSERT_TRUE(SysAcquireRunOnce(name));
    EXPECT_EQ(SysRunOnceHolder(name), (int)::getpid());
    // What is not a process id names nobody.
    for (const char* text : {"", "x\n", "12", "-5\n", "0\n", "99999999999\n"})
    {
        std::ofstream(SysRunOnceLockPath(name), std::ios::trunc) << text;
        EXPECT_EQ(SysRunOnceHolder(name), 0) << text;
    }
    SysReleaseRunOnce();
}
