#include "platform/system/SysInstance.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/SysWindow.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The number of names of the file at path (0 when nothing is there).
nlink_t NameCount(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// Whether path and other name one file.
bool SameFile(const std::string& path, const std::string& other)
{
    struct stat a, b;
    return ::lstat(path.c_str(), &a) == 0 && ::lstat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Whether the process waits for a lock of flock() on the file with that inode number (a line of
// /proc/locks that starts "N: ->" and names both).
bool WaitsForFlock(pid_t pid, ino_t inode)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
    {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, access, device;
        long holder = 0;
        if (!(fields >> number >> arrow >> kind >> advisory >> access >> holder >> device) || arrow != "->" ||
            kind != "FLOCK" || holder != (long)pid)
            continue;
        const size_t colon = device.rfind(':');
        if (colon != std::string::npos && device.substr(colon + 1) == std::to_string(inode))
            return true;
    }
    return false;
}

// Does with the files beside the registry what a start does: takes the instance lock, writes a value
// under the registry writers' lock and makes a window under the window folder's lock; the window.
SYSWND StartAsTheGameDoes(const CTempRegistryDir& dir, const WCHAR* name)
{
    std::string error;
    EXPECT_TRUE(SysAcquireRunOnce(name, &error)) << error;
    EXPECT_EQ(SysRunOnceHolder(name), (int)::getpid());
    CSysFileRegistry registry(dir.RegistryPath());
    HKEY key = 0;
    EXPECT_EQ(registry.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Game", &key, nullptr), SYSREG_OK);
    const BYTE value[4] = {1, 0, 0, 0};
    EXPECT_EQ(registry.SetValue(key, u"Count", 4, value, 4), SYSREG_OK);
    registry.CloseKey(key);
    SYSWND window = SysWindowCreate(u"Game WndCls", u"Game", RECT{0, 0, 480, 640}, true);
    EXPECT_NE(window, SYSWND_NONE) << SysWindowCreateError();
    return window;
}
} // namespace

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
    SYSWND window = StartAsTheGameDoes(dir, name);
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
    CHangWatchdog watchdog("starting with a pipe at the lock's name");
    std::filesystem::remove(lock);
    ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(SysAcquireRunOnce(name, &error));
    EXPECT_EQ(error.rfind("cannot create the lock file " + lock + ": ", 0), 0u) << error;
    EXPECT_EQ(SysRunOnceHolder(name), 0);
    EXPECT_EQ(std::filesystem::symlink_status(lock).type(), std::filesystem::file_type::fifo);
}

// A second name of a file made elsewhere (a hard link) at one of the files the programs make beside the
// registry is no file of theirs: the name goes and the file is made anew before anything is written or
// locked, so the file elsewhere keeps its bytes. A window record with a second name is neither read nor
// rewritten, even while someone holds it as its owner would, and the next new window removes its name.
TEST(SysInstance, HardLinksAtTheProgramsOwnFilesAreRemovedAsNames)
{
    CTempRegistryDir dir("ownhardlinks");
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    const std::filesystem::path outside = dir.Dir() + "/outside";
    std::filesystem::create_directories(outside);
    SSysWindowInfo recordInfo{4242, u"Game WndCls", u"Game", u"/bin/game", RECT{0, 0, 10, 10}, true, 1, 0};
    const std::map<std::string, std::string> letters = {{"run.txt", "the player's letter"},
                                                        {"writers.txt", "the player's notes"},
                                                        {"windows.txt", "the player's list"},
                                                        {"record.txt", SysWindowFormatRecord(recordInfo)}};
    for (const auto& [file, text] : letters)
        WriteTestFile(outside / file, text);
    const std::string lock = SysRunOnceLockPath(name);
    const std::string writers = dir.RegistryPath() + ".lock";
    const std::string windows = SysWindowDirectoryPath();
    std::filesystem::create_directories(windows);
    std::filesystem::create_hard_link(outside / "run.txt", lock);
    std::filesystem::create_hard_link(outside / "writers.txt", writers);
    std::filesystem::create_hard_link(outside / "windows.txt", windows + "/.lock");

    SYSWND window = StartAsTheGameDoes(dir, name);
    ASSERT_NE(window, SYSWND_NONE);

    // The window's record turns into a second name of a file that is shaped like a record and held as
    // a live owner holds its record.
    const std::string record =
        windows + "/w-" + std::to_string(::getpid()) + "-" + std::to_string((window & 0xFFFFFFFFu) >> 1);
    ASSERT_TRUE(std::filesystem::exists(record));
    std::filesystem::remove(record);
    std::filesystem::create_hard_link(outside / "record.txt", record);
    const std::string held = (outside / "record.txt").string();
    pid_t holder = StartHolder([&] {
        int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_GT(holder, 0);
    EXPECT_FALSE(SysWindowMove(window, RECT{5, 5, 50, 50}));
    EXPECT_FALSE(SysWindowShow(window, false));
    EXPECT_FALSE(SysWindowExists(window));
    SYSWND next = SysWindowCreate(u"Other WndCls", u"Other", RECT{0, 0, 10, 10}, true);
    EXPECT_NE(next, SYSWND_NONE) << SysWindowCreateError();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(record)));
    KillChild(holder);
    SysWindowDestroy(next);
    SysWindowDestroy(window);
    SysReleaseRunOnce();

    for (const std::string& own : {lock, writers, windows + "/.lock"})
    {
        EXPECT_EQ(std::filesystem::symlink_status(own).type(), std::filesystem::file_type::regular) << own;
        EXPECT_EQ(NameCount(own), 1u) << own;
    }
    EXPECT_EQ(TestFolderNames(outside),
              (std::vector<std::string>{"record.txt", "run.txt", "windows.txt", "writers.txt"}));
    for (const auto& [file, text] : letters)
    {
        EXPECT_EQ(ReadTestText(outside / file), text) << file;
        EXPECT_EQ(NameCount((outside / file).string()), 1u) << file;
    }
}

// Starts at once that find a second name of another file at the instance lock each take its name away
// and make the lock anew: still exactly one of them runs, and each of the others finds it holding the
// lock. Round after round, so that the starts meet at every step of making the lock anew.
TEST(SysInstance, StartsAtOnceAtAHardLinkedLockFindOneAnother)
{
    CTempRegistryDir dir("hardlinkrace");
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    const std::string lock = SysRunOnceLockPath(name);
    const std::string letter = dir.Dir() + "/letter.txt";
    WriteTestFile(letter, std::string("the player's letter"));
    constexpr int kStarts = 6;
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE(round);
        std::filesystem::remove(lock);
        std::filesystem::create_hard_link(letter, lock);
        // All starts wait for the end of go, each answers on told (the holder's pid, or 0) and stays
        // until the end of done, so that the one that runs holds the lock while the others look.
        int go[2], told[2], done[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(done), 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.push_back(ForkChild([&] {
                ::close(go[1]);
                ::close(told[0]);
                ::close(done[1]);
                char c;
                while (::read(go[0], &c, 1) < 0 && errno == EINTR)
                {
                }
                int answer = SysAcquireRunOnce(name) ? (int)::getpid() : 0;
                if (::write(told[1], &answer, sizeof answer) != sizeof answer)
                    return 1;
                while (::read(done[0], &c, 1) < 0 && errno == EINTR)
                {
                }
                return 0;
            }));
        ::close(go[0]);
        ::close(told[1]);
        ::close(done[0]);
        ::close(go[1]);
        std::vector<int> running;
        for (int i = 0; i < kStarts; ++i)
        {
            int answer = 0;
            ASSERT_EQ(::read(told[0], &answer, sizeof answer), (ssize_t)sizeof answer);
            if (answer != 0)
                running.push_back(answer);
        }
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(SysRunOnceHolder(name), running[0]);
        EXPECT_FALSE(SameFile(lock, letter));
        ::close(told[0]);
        ::close(done[1]);
        for (pid_t start : starts)
            EXPECT_EQ(WaitChild(start), 0);
    }
    EXPECT_EQ(ReadTestText(letter), "the player's letter");
    EXPECT_EQ(NameCount(letter), 1u);
}

// A start that finds a stranger at the instance lock (a second name of another file, or a link) looks at
// it again and removes it only under the folder's lock, which another start holds while it does the
// same: it waits for that one, and then finds the lock that one made in its place, held, and leaves it
// as it is. Another start stands for that one here, holding the folder's lock until the start waits.
TEST(SysInstance, StrangerAtTheLockIsRemovedOnlyUnderTheFoldersLock)
{
    const struct
    {
        const char* what;
        bool hardLink;
    } cases[] = {{"a second name of another file", true}, {"a link to another file", false}};
    const WCHAR* name = u"VelkoRunOnce V1.0 VelkoFizzlo for Lumbrae";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempRegistryDir dir("strangerlock");
        const std::string lock = SysRunOnceLockPath(name);
        const std::string letter = dir.Dir() + "/letter.txt";
        WriteTestFile(letter, std::string("the player's letter"));
        if (c.hardLink)
            std::filesystem::create_hard_link(letter, lock);
        else
            std::filesystem::create_symlink(letter, lock);
        // Should the start never come to wait, nor go on, the watchdog ends the program.
        CHangWatchdog watchdog("a start waiting for the folder's lock");
        const int folder = ::open(dir.Dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        struct stat folderStat;
        ASSERT_EQ(::fstat(folder, &folderStat), 0);
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t start = ForkChild([&] {
            // Its copy of the other start's folder would keep that lock for good.
            ::close(folder);
            ::close(told[0]);
            const int answer = SysAcquireRunOnce(name) ? (int)::getpid() : 0;
            return ::write(told[1], &answer, sizeof answer) == (ssize_t)sizeof answer ? 0 : 1;
        });
        ::close(told[1]);
        // The start either comes to wait for the folder's lock, or answers without having waited.
        bool wentOn = false;
        while (!WaitsForFlock(start, folderStat.st_ino))
        {
            struct pollfd answer = {told[0], POLLIN, 0};
            if (::poll(&answer, 1, 1) > 0)
            {
                wentOn = true;
                break;
            }
        }
        EXPECT_FALSE(wentOn) << "the start went on while another held the folder's lock";
        int own = -1;
        if (!wentOn)
        {
            // The other start removes the stranger's name and makes the lock, held, in its place.
            EXPECT_EQ(::unlink(lock.c_str()), 0);
            own = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            EXPECT_GE(own, 0);
            EXPECT_EQ(::flock(own, LOCK_EX), 0);
            const std::string pid = std::to_string(::getpid()) + "\n";
            EXPECT_EQ(::write(own, pid.data(), pid.size()), (ssize_t)pid.size());
        }
        ::flock(folder, LOCK_UN);
        ::close(folder);
        int answer = -1;
        EXPECT_EQ(::read(told[0], &answer, sizeof answer), (ssize_t)sizeof answer);
        ::close(told[0]);
        if (!wentOn)
        {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(SysRunOnceHolder(name), (int)::getpid());
        }
        if (own >= 0)
            ::close(own);
        EXPECT_EQ(WaitChild(start), 0);
        EXPECT_EQ(ReadTestText(letter), "the player's letter");
        EXPECT_EQ(NameCount(letter), 1u);
    }
}
