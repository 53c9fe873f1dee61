#include "platform/system/SysInstance.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/SysWindow.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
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

// The files the programs make beside the registry (the instance lock, the writers' lock, the window
// folder and its lock) are never opened through a link planted at their names: what the link points to
// stays as it was, and the program's own file takes the link's place.
TEST(SysInstance, LinksAtTheProgramsOwnFilesAreNeverFollowed)
{
    CTempRegistryDir dir("ownlinks");
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    const std::filesystem::path outside = dir.Dir() + "/outside";
    std::filesystem::create_directories(outside / "folder");
    for (const char* victim : {"run.txt", "writers.txt", "windows.txt"})
        WriteTestFile(outside / victim, std::string("the player's letter"));
    const std::string lock = SysRunOnceLockPath(name);
    const std::string windows = SysWindowDirectoryPath();
    std::filesystem::create_symlink(outside / "run.txt", lock);
    std::filesystem::create_symlink(outside / "writers.txt", dir.RegistryPath() + ".lock");
    std::filesystem::create_symlink(outside / "folder", windows);

    // A look for windows before any is made finds none there, and makes nothing there.
    EXPECT_TRUE(SysWindowEnum().empty());
    std::string error;
    ASSERT_TRUE(SysAcquireRunOnce(name, &error)) << error;
    EXPECT_EQ(SysRunOnceHolder(name), (int)::getpid());
    CSysFileRegistry registry(dir.RegistryPath());
    HKEY key = 0;
    ASSERT_EQ(registry.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Game", &key, nullptr), SYSREG_OK);
    const BYTE value[4] = {1, 0, 0, 0};
    EXPECT_EQ(registry.SetValue(key, u"Count", 4, value, 4), SYSREG_OK);
    registry.CloseKey(key);
    SYSWND window = SysWindowCreate(u"Game WndCls", u"Game", RECT{0, 0, 480, 640}, true);
    EXPECT_NE(window, SYSWND_NONE) << SysWindowCreateError();
    // Its folder's lock, planted once the folder is there.
    SysWindowDestroy(window);
    std::filesystem::remove(windows + "/.lock");
    std::filesystem::create_symlink(outside / "windows.txt", windows + "/.lock");
    window = SysWindowCreate(u"Game WndCls", u"Game", RECT{0, 0, 480, 640}, true);
    EXPECT_NE(window, SYSWND_NONE) << SysWindowCreateError();
    SysWindowDestroy(window);

    for (const std::string& own : {lock, dir.RegistryPath() + ".lock", windows + "/.lock"})
        EXPECT_EQ(std::filesystem::symlink_status(own).type(), std::filesystem::file_type::regular) << own;
    EXPECT_EQ(std::filesystem::symlink_status(windows).type(), std::filesystem::file_type::directory);
    EXPECT_EQ(TestFolderNames(outside),
              (std::vector<std::string>{"folder", "run.txt", "windows.txt", "writers.txt"}));
    EXPECT_EQ(TestFolderNames(outside / "folder"), std::vector<std::string>{});
    for (const char* victim : {"run.txt", "writers.txt", "windows.txt"})
        EXPECT_EQ(ReadTestText(outside / victim), "the player's letter") << victim;
    SysReleaseRunOnce();

    // A pipe at the lock's name is no lock file: the start is refused, naming it, and nothing waits.
    std::filesystem::remove(lock);
    ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    EXPECT_FALSE(SysAcquireRunOnce(name, &error));
    EXPECT_EQ(error.rfind("cannot create the lock file " + lock + ": ", 0), 0u) << error;
    EXPECT_EQ(SysRunOnceHolder(name), 0);
    EXPECT_EQ(std::filesystem::symlink_status(lock).type(), std::filesystem::file_type::fifo);
}
