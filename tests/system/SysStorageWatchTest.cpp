#include "platform/system/SysStorageWatch.h"
#include "platform/system/SysMessages.h"
#include "platform/system/SysStorage.h"
#include "platform/system/SysText.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace
{
constexpr HWND GAME_WINDOW = 0x51;
constexpr LONG ALL_EVENTS = SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_DRIVEREMOVED | SHCNE_DRIVEADD;

// The storage events that reach the window within a generous time: as many as wanted, or fewer when
// they do not come.
std::vector<std::pair<LONG, std::u16string>> WaitForEvents(size_t wanted)
{
    std::vector<std::pair<LONG, std::u16string>> events;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.size() < wanted && std::chrono::steady_clock::now() < deadline)
    {
        SysWaitMessage(100);
        MSG msg;
        while (SysPeekMessage(&msg))
        {
            if (msg.message != WM_FILECHANGEINFO || msg.hwnd != GAME_WINDOW)
                continue;
            const FILECHANGENOTIFY* notify = reinterpret_cast<const FILECHANGENOTIFY*>(msg.lParam);
            events.push_back({notify->fci.wEventId, notify->fci.dwItem1 ? notify->fci.dwItem1 : u"(null)"});
            SysFreeStorageNotification(msg.lParam);
        }
    }
    return events;
}

// The name the watcher gives the storage of a path: its first folder.
std::u16string FirstFolder(const std::filesystem::path& path)
{
    std::string real = std::filesystem::canonical(path).string();
    return SysUtf8ToUtf16(real.substr(0, real.find('/', 1)).c_str());
}

// A mount table line for a folder on the device of the test's files.
std::string MountLine(int id, const std::string& point, dev_t dev)
{
    return std::to_string(id) + " 1 " + std::to_string(major(dev)) + ":" + std::to_string(minor(dev)) +
           " / " + point + " rw,relatime - tmpfs card rw\n";
}

void WriteTable(const std::filesystem::path& table, const std::string& text)
{
    // Replaced whole, as the kernel's table changes at once.
    WriteTestFile(table.string() + ".new", text);
    std::filesystem::rename(table.string() + ".new", table);
}
} // namespace

// The file systems are described by a mount table of the test's own; taking a line away is removing
// the storage.
TEST(SysStorageWatch, ReportsEachFileSystemThatLeavesTheMountTableOnce)
{
    CTestDir dir;
    std::filesystem::create_directories(dir.Path("other card"));
    WriteTestFile(dir.Path("gui.arc"), std::string("gui"));
    WriteTestFile(dir.Path("sound.arc"), std::string("sound"));
    WriteTestFile(dir.Path("other card/addon.arc"), std::string("addon"));
    std::string folder = std::filesystem::canonical(dir.Path()).string();
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    std::filesystem::path table = dir.Path("mountinfo");
    std::string root = MountLine(1, "/", st.st_dev), card = MountLine(20, folder, st.st_dev),
                other = MountLine(21, folder + "/other\\040card", st.st_dev);
    WriteTable(table, root + card + other);

    SysResetMessages();
    SysRegisterStorageNotifications(GAME_WINDOW, ALL_EVENTS);
    SysSetMountTable(table.c_str());
    EXPECT_TRUE(SysWatchStorage(dir.WidePath("gui.arc").c_str()));
    EXPECT_TRUE(SysWatchStorage(dir.WidePath("sound.arc").c_str()));
    EXPECT_TRUE(SysWatchStorage(dir.WidePath("other card/addon.arc").c_str()));
    EXPECT_FALSE(SysWatchStorage(dir.WidePath("missing.arc").c_str()));
    EXPECT_FALSE(SysWatchStorage(nullptr));

    // The card with two archives goes: one event. Then the other card: one more, and no repeat of the
    // first in between.
    WriteTable(table, root + other);
    auto first = WaitForEvents(1);
    WriteTable(table, root);
    auto second = WaitForEvents(1);
    std::u16string name = FirstFolder(dir.Path());
    EXPECT_EQ(first, (std::vector<std::pair<LONG, std::u16string>>{{SHCNE_MEDIAREMOVED, name}}));
    EXPECT_EQ(second, (std::vector<std::pair<LONG, std::u16string>>{{SHCNE_MEDIAREMOVED, name}}));

    // A file whose device has no mount in the table is not watched.
    SysStopStorageWatch();
    WriteTable(table, MountLine(1, "/", makedev(major(st.st_dev) + 1, 77)));
    EXPECT_FALSE(SysWatchStorage(dir.WidePath("gui.arc").c_str()));

    SysSetMountTable(nullptr);
    SysRegisterStorageNotifications(0, 0);
    SysResetMessages();
}

// A real file system taken away, in a mount namespace of a child process of its own, where the machine
// allows mounts.
TEST(SysStorageWatch, UnmountingTheFileSystemOfAnArchiveIsReported)
{
    CTestDir dir;
    std::filesystem::path card = dir.Path("card");
    std::filesystem::create_directories(card);
    pid_t child = ForkChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("fizzlo-card", card.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        std::FILE* f = std::fopen((card / "gui.arc").c_str(), "wb");
        if (!f || std::fputs("gui", f) < 0 || std::fclose(f) != 0)
            return 2;
        SysResetMessages();
        SysRegisterStorageNotifications(GAME_WINDOW, ALL_EVENTS);
        if (!SysWatchStorage(SysUtf8ToUtf16((card / "gui.arc").c_str()).c_str()))
            return 3;
        if (::umount2(card.c_str(), 0) != 0)
            return 4;
        auto events = WaitForEvents(1);
        SysStopStorageWatch();
        if (events.size() != 1)
            return 5;
        return events[0] == std::make_pair(SHCNE_MEDIAREMOVED, FirstFolder(card)) ? 0 : 6;
    });
    ASSERT_GT(child, 0);
    int code = WaitChildFor(child, 60);
    if (code == 77)
        GTEST_SKIP() << "this machine allows no mounts";
    EXPECT_EQ(code, 0);
}
