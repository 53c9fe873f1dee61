/*
 * Exercises windows that are kept as record files in a folder next to the registry file, so that
 * several processes can see each other's windows. A window counts as alive while its owner holds a
 * lock on its record; the tests therefore use child processes that hold a window, get killed, or
 * ask for another's window to come forward. CTempRegistryDir gives each test its own registry path
 * and so its own window folder, and it must exist before the first window call. Handles carry the
 * owner's process id in their upper half and ignore bit 0. The last tests cover failures to create
 * a record and foreign objects planted in the folder.
 */
#include "platform/system/SysWindow.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"
#include "tests/support/CTestTmpfs.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr RECT FULL{0, 0, 480, 640};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Counts the directory entries whose names start with "w-", dead owners' records included, so it
// can differ from what SysWindowEnum reports. The directory must exist, because directory_iterator
// throws otherwise.
size_t RecordFiles(const std::string& dir)
{
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.path().filename().string().rfind("w-", 0) == 0;
    return n;
}
} // namespace

TEST(SysWindow, RecordsAreFoundByClassPointAndOrder)
{
    CTempRegistryDir dir("wnd");
    EXPECT_EQ(SysWindowFind(u"Game WndCls", nullptr), SYSWND_NONE); // no directory yet
    EXPECT_TRUE(SysWindowEnum().empty());

    SYSWND game = SysWindowCreate(u"Game WndCls", u"Game 1.1", FULL, true);
    SYSWND dialog = SysWindowCreate(u"Dialog", u"Ask", RECT{100, 200, 300, 400}, true);
    SYSWND hidden = SysWindowCreate(u"Hidden", nullptr, FULL, false);
    ASSERT_NE(game, SYSWND_NONE);
    ASSERT_NE(dialog, SYSWND_NONE);
    ASSERT_NE(hidden, SYSWND_NONE);
    // A new handle has bit 0 clear, which leaves that bit free for callers to set; the lookups
    // below must accept it either way.
    EXPECT_EQ(game & 1, 0u);

    SSysWindowInfo info;
    ASSERT_TRUE(SysWindowGetInfo(game | 1, &info)); // bit 0 is ignored
    EXPECT_EQ(info.pid, (DWORD)getpid());
    EXPECT_EQ(info.className, u"Game WndCls");
    EXPECT_EQ(info.title, u"Game 1.1");
    EXPECT_EQ(info.programPath, SysGetModulePath());
    EXPECT_TRUE(SameRect(info.rect, FULL));

    // Class without case, title exactly; the newest window is on top.
    EXPECT_EQ(SysWindowFind(u"game wndcls", nullptr), game);
    EXPECT_EQ(SysWindowFind(u"GAME WNDCLS", u"Game 1.1"), game);
    EXPECT_EQ(SysWindowFind(u"Game WndCls", u"game 1.1"), SYSWND_NONE);
    EXPECT_EQ(SysWindowFind(u"Game", nullptr), SYSWND_NONE);
    EXPECT_EQ(SysWindowFind(nullptr, u"Ask"), dialog);
    // The enumeration runs from top to bottom and includes the window that is not visible.
    EXPECT_EQ(SysWindowEnum(), (std::vector<SYSWND>{hidden, dialog, game}));

    // At a point: the topmost visible window holding it; right and bottom edges are outside.
    struct
    {
        POINT pt;
        SYSWND expected;
    } points[] = {{{240, 320}, dialog}, {{100, 200}, dialog},      {{300, 320}, game},    {{240, 400}, game},
                  {{479, 639}, game},   {{480, 100}, SYSWND_NONE}, {{-1, 0}, SYSWND_NONE}};
    // The hidden window is the newest and covers every point inside FULL, yet it is never the
    // answer. The dialog spans 100 to 300 across and 200 to 400 down, so (100, 200) hits it while
    // (300, 320) and (240, 400) fall through to the game.
    for (const auto& p : points)
        EXPECT_EQ(SysWindowFromPoint(p.pt), p.expected) << p.pt.x << "," << p.pt.y;

    // Changes of order, visibility and place.
    ASSERT_TRUE(SysWindowSetForeground(game));
    EXPECT_EQ(SysWindowEnum().front(), game);
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), game);
    // Showing a window does not raise it: the game stays on top at the shared point until the
    // hidden window is brought forward.
    ASSERT_TRUE(SysWindowShow(hidden, true));
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), game);
    ASSERT_TRUE(SysWindowSetForeground(hidden));
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), hidden);
    ASSERT_TRUE(SysWindowMove(hidden, RECT{0, 0, 10, 10}));
    RECT rc;
    ASSERT_TRUE(SysWindowGetRect(hidden, &rc));
    EXPECT_TRUE(SameRect(rc, RECT{0, 0, 10, 10}));
    // The window moved to the 10 by 10 corner is still in front, but it no longer holds this
    // point, so the search goes on to the game.
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), game);

    // Destroying removes the record; a window cannot be destroyed twice.
    EXPECT_TRUE(SysWindowDestroy(game));
    EXPECT_FALSE(SysWindowDestroy(game));
    EXPECT_FALSE(SysWindowExists(game));
    EXPECT_FALSE(SysWindowGetRect(game, &rc));
    EXPECT_FALSE(SysWindowMove(game, FULL));
    EXPECT_EQ(SysWindowFind(u"Game WndCls", nullptr), SYSWND_NONE);
    // With the game destroyed and the other window in its corner, the dialog is the only one left
    // at this point.
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), dialog);
    EXPECT_TRUE(SysWindowDestroy(dialog));
    EXPECT_TRUE(SysWindowDestroy(hidden));
    EXPECT_EQ(RecordFiles(SysWindowDirectoryPath()), 0u);
}

TEST(SysWindow, WindowOfADeadProcessIsGone)
{
    CTempRegistryDir dir("wnddead");
    // The child makes the window and then stays alive holding it, so this process sees a living
    // window that it does not own.
    pid_t child =
        StartHolder([] { return SysWindowCreate(u"Game WndCls", u"Game", FULL, true) != SYSWND_NONE; });
    ASSERT_GT(child, 0);
    SYSWND found = SysWindowFind(u"Game WndCls", nullptr);
    ASSERT_NE(found, SYSWND_NONE);
    // The upper 32 bits of a handle are the owner's process id.
    EXPECT_EQ(found >> 32, (SYSWND)child);
    EXPECT_TRUE(SysWindowExists(found));
    EXPECT_FALSE(SysWindowDestroy(found)); // not this process's window
    // Unlike destroying, bringing a window forward is open to other processes.
    EXPECT_TRUE(SysWindowSetForeground(found));

    KillChild(child);
    EXPECT_FALSE(SysWindowExists(found));
    EXPECT_EQ(SysWindowFind(u"Game WndCls", nullptr), SYSWND_NONE);
    EXPECT_EQ(SysWindowFromPoint(POINT{240, 320}), SYSWND_NONE);
    EXPECT_TRUE(SysWindowEnum().empty());
    EXPECT_FALSE(SysWindowShow(found, false));
    // The killed child could not remove its file, so the record is still on disk although every
    // lookup above treats the window as gone. Lookups do not clean up.
    EXPECT_EQ(RecordFiles(SysWindowDirectoryPath()), 1u);

    // The next change to the directory sweeps the record away.
    SYSWND mine = SysWindowCreate(u"Other", nullptr, FULL, true);
    ASSERT_NE(mine, SYSWND_NONE);
    // One file again, but now it is the new window's; without the sweep there would be two.
    EXPECT_EQ(RecordFiles(SysWindowDirectoryPath()), 1u);
    EXPECT_EQ(SysWindowEnum(), std::vector<SYSWND>{mine});
    SysWindowDestroy(mine);
}

TEST(SysWindow, ExecedProgramsInheritNoDescriptor)
{
    CTempRegistryDir dir("wndfd");
    SYSWND w = SysWindowCreate(u"Game", nullptr, FULL, true);
    ASSERT_NE(w, SYSWND_NONE);
    int inDir = 0;
    DIR* d = opendir("/proc/self/fd");
    ASSERT_NE(d, nullptr);
    while (struct dirent* e = readdir(d))
    {
        int fd = atoi(e->d_name);
        char target[4096];
        // readlink adds no terminating zero, so one byte of the buffer is kept back for the one
        // written below. It fails for the "." and ".." entries, which are skipped.
        ssize_t n = readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        // Descriptors that point elsewhere, such as the standard streams and the one opendir
        // holds, are none of this test's concern.
        if (std::string(target).rfind(dir.Dir(), 0) != 0)
            continue;
        ++inDir;
        // Without close-on-exec a started program would inherit the lock and keep the record
        // looking alive after its owner ended.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << target;
    }
    closedir(d);
    EXPECT_EQ(inDir, 1); // the record's lock; the registry and directory locks are not kept open
    SysWindowDestroy(w);
}

TEST(SysWindow, TaskbarIsTheShellsWindow)
{
    CTempRegistryDir dir("wndtaskbar");
    // No window has been made here, so this handle is a built-in answer for the class name,
    // matched without case. It is given only when no title is asked for, and the enumeration
    // leaves it out.
    EXPECT_EQ(SysWindowFind(u"hhtaskbar", nullptr), SYSWND_TASKBAR);
    EXPECT_EQ(SysWindowFind(u"HHTaskbar", u"title"), SYSWND_NONE);
    EXPECT_EQ(SysWindowFind(u"Tray", nullptr), SYSWND_NONE);
    EXPECT_TRUE(SysWindowExists(SYSWND_TASKBAR));
    EXPECT_TRUE(SysWindowEnum().empty());

    EXPECT_TRUE(SysIsTaskbarShown());
    // Showing or hiding this handle changes the stored taskbar state, and its window info reads
    // the same state back.
    ASSERT_TRUE(SysWindowShow(SYSWND_TASKBAR, false));
    EXPECT_FALSE(SysIsTaskbarShown());
    SSysWindowInfo info;
    ASSERT_TRUE(SysWindowGetInfo(SYSWND_TASKBAR, &info));
    EXPECT_FALSE(info.visible);
    ASSERT_TRUE(SysWindowShow(SYSWND_TASKBAR, true));
    EXPECT_TRUE(SysIsTaskbarShown());

    // A real window of that class comes first.
    SYSWND tray = SysWindowCreate(u"HHTaskbar", nullptr, RECT{0, 0, 480, 26}, true);
    EXPECT_EQ(SysWindowFind(u"HHTaskbar", nullptr), tray);
    SysWindowDestroy(tray);
}

TEST(SysWindow, InvalidateReachesOnlyThisProcesssWindows)
{
    CTempRegistryDir dir("wndpaint");
    // Static, so that the lambda can reach it without a capture. It also outlives the test, hence
    // the clear when the test is repeated in one process.
    static std::vector<SYSWND> painted;
    painted.clear();
    SysSetInvalidateHook([](SYSWND w) { painted.push_back(w); });
    SYSWND mine = SysWindowCreate(u"Mine", nullptr, FULL, true);
    pid_t child = StartHolder([] { return SysWindowCreate(u"Theirs", nullptr, FULL, true) != SYSWND_NONE; });
    ASSERT_GT(child, 0);
    SYSWND theirs = SysWindowFind(u"Theirs", nullptr);
    EXPECT_TRUE(SysWindowInvalidate(mine | 1));
    // The call succeeds for a living window of another process, but the hook is not run for it;
    // once that process is dead the call fails.
    EXPECT_TRUE(SysWindowInvalidate(theirs));
    KillChild(child);
    EXPECT_FALSE(SysWindowInvalidate(theirs));
    // Only one entry is expected, and it is the plain handle: bit 0 was cleared before the hook
    // was called.
    EXPECT_EQ(painted, std::vector<SYSWND>{mine});
    SysSetInvalidateHook(nullptr);
    SysWindowDestroy(mine);
}

// A window record that cannot be made says which file and why.
TEST(SysWindow, FailedCreateNamesTheRecordAndTheReason)
{
    CTempRegistryDir dir("wndfail");
    const std::string windows = dir.RegistryPath() + ".windows";
    struct Case
    {
        const char* what;
        std::string registry;                        // FIZZLO_REGISTRY for the case
        // The cases' lambdas capture nothing, so they fit a plain function pointer; the folder is
        // passed in as an argument.
        void (*prepare)(const std::string& windows); // of the folder the records go to
        std::string expected;                        // the start of the error
        bool disk;                                   // on a small file system that is full
    };
    const Case cases[] = {
        {"folder of the registry missing", dir.Dir() + "/none/registry.txt", [](const std::string&) {},
         "cannot make the window folder " + dir.Dir() +
             "/none/registry.txt.windows: No such file or directory",
         false},
        {"a file where the folder goes", dir.RegistryPath(),
         [](const std::string& w) { std::ofstream(w) << "x"; },
         "cannot make the window folder " + windows + ": Not a directory", false},
        {"disk full", dir.Dir() + "/small/registry.txt", [](const std::string&) {},
         "cannot write the window record " + dir.Dir() + "/small/registry.txt.windows/w-" +
             std::to_string(::getpid()) + "-",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared outside the condition so that the file system object lives until the end of the
        // pass and not just of the block that makes it.
        std::unique_ptr<CTestTmpfs> disk;
        if (c.disk)
        {
            disk = std::make_unique<CTestTmpfs>(dir.Dir() + "/small", 16);
            if (!disk->Mounted())
            {
                std::cout << "skipped: " << disk->Error() << "\n";
                continue;
            }
            ASSERT_TRUE(disk->Fill());
        }
        ::setenv("FIZZLO_REGISTRY", c.registry.c_str(), 1);
        // The folder path follows FIZZLO_REGISTRY, so it may be asked for only after the variable
        // is set for this case.
        c.prepare(SysWindowDirectoryPath());
        EXPECT_EQ(SysWindowCreate(u"Game WndCls", u"Game", FULL, true), SYSWND_NONE);
        std::string error = SysWindowCreateError();
        // Only the start is compared, because the rest of the record's name is not known
        // beforehand; the reason is looked for separately when the disk is full.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        if (c.disk)
        {
            EXPECT_NE(error.find(": No space left on device"), std::string::npos) << error;
        }
        // Takes away the plain file that the second case put where the folder goes, or the window
        // made after the loop would fail too. In the other cases nothing is there and remove does
        // nothing.
        std::filesystem::remove(windows);
        ::setenv("FIZZLO_REGISTRY", dir.RegistryPath().c_str(), 1);
    }
    SYSWND window = SysWindowCreate(u"Game WndCls", u"Game", FULL, true);
    EXPECT_NE(window, SYSWND_NONE);
    // A successful create clears the error text that the failed cases left behind.
    EXPECT_EQ(SysWindowCreateError(), "");
    SysWindowDestroy(window);
}

// A window made only in a folder that is there makes no folder and removes no link at its name; in a
// folder that is there it is a window as any other.
TEST(SysWindow, CreateInFolderMakesNoFolder)
{
    CTempRegistryDir dir("wndinfolder");
    const std::string windows = SysWindowDirectoryPath();
    const std::string elsewhere = dir.Dir() + "/elsewhere";
    struct Case
    {
        const char* what;
        void (*prepare)(const std::string& windows, const std::string& elsewhere);
        bool made;
    };
    const Case cases[] = {
        {"no folder", [](const std::string&, const std::string&) {}, false},
        {"a link at its name",
         [](const std::string& w, const std::string& e) {
             std::filesystem::create_directory(e);
             std::filesystem::create_directory_symlink(e, w);
         },
         false},
        {"a folder", [](const std::string& w, const std::string&) { std::filesystem::create_directory(w); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare(windows, elsewhere);
        // Taken after prepare, so the list holds what the case itself put there, and any
        // difference later is the work of the create call.
        const std::vector<std::string> before = TestFolderNames(dir.Dir());

        SYSWND window = SysWindowCreateInFolder(u"STATIC", u"", RECT{-10, -10, -9, -9}, true);
        if (c.made)
        {
            ASSERT_NE(window, SYSWND_NONE) << SysWindowCreateError();
            EXPECT_EQ(SysWindowFind(u"STATIC", nullptr), window);
            EXPECT_EQ(RecordFiles(windows), 1u);
            EXPECT_TRUE(SysWindowDestroy(window));
            EXPECT_EQ(RecordFiles(windows), 0u);
        }
        else
        {
            EXPECT_EQ(window, SYSWND_NONE);
            // The link gets the same error as an absent folder, even though it leads to a folder
            // that exists.
            EXPECT_EQ(SysWindowCreateError(), "no window folder " + windows + ": No such file or directory");
            EXPECT_EQ(TestFolderNames(dir.Dir()), before);
            // Only the link case makes this folder. The link must still be a link, and no record
            // may have been written through it.
            if (std::filesystem::exists(elsewhere))
            {
                EXPECT_TRUE(std::filesystem::is_symlink(windows));
                EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
            }
        }
        // remove_all deletes a link itself and not what it points to, so the target folder needs
        // its own call. Both must be gone before the next case.
        std::filesystem::remove_all(windows);
        std::filesystem::remove_all(elsewhere);
    }
}

TEST(SysWindow, RequestsOfAnotherProcessToComeToTheFrontReachTheOwnerOnce)
{
    CTempRegistryDir dir("wndraise");
    SYSWND mine = SysWindowCreate(u"Game WndCls", u"Game", FULL, true);
    ASSERT_NE(mine, SYSWND_NONE);
    EXPECT_FALSE(SysWindowTakeRaiseRequest(mine));
    // This process brings its own windows forward itself: no request.
    ASSERT_TRUE(SysWindowSetForeground(mine));
    EXPECT_FALSE(SysWindowTakeRaiseRequest(mine));

    // Two requests of another process (a fork stands for it) are taken once, with the handle's bit 0
    // ignored; the record keeps the count.
    pid_t asker =
        ForkChild([&] { return SysWindowSetForeground(mine | 1) && SysWindowSetForeground(mine) ? 0 : 1; });
    EXPECT_EQ(WaitChild(asker), 0);
    SSysWindowInfo info;
    ASSERT_TRUE(SysWindowGetInfo(mine, &info));
    // Two, not three: the owner's own call above was not counted.
    EXPECT_EQ(info.raises, 2u);
    EXPECT_TRUE(SysWindowTakeRaiseRequest(mine | 1));
    EXPECT_FALSE(SysWindowTakeRaiseRequest(mine));
    // A request made after the others were taken is reported anew.
    asker = ForkChild([&] { return SysWindowSetForeground(mine) ? 0 : 1; });
    EXPECT_EQ(WaitChild(asker), 0);
    EXPECT_TRUE(SysWindowTakeRaiseRequest(mine));

    // Only the owner takes its window's requests.
    pid_t child = StartHolder([] { return SysWindowCreate(u"Theirs", nullptr, FULL, true) != SYSWND_NONE; });
    ASSERT_GT(child, 0);
    SYSWND theirs = SysWindowFind(u"Theirs", nullptr);
    ASSERT_TRUE(SysWindowSetForeground(theirs));
    ASSERT_TRUE(SysWindowGetInfo(theirs, &info));
    EXPECT_EQ(info.raises, 1u);
    // The request is on record, as the count of 1 shows, but this process is not the owner and
    // must not consume it.
    EXPECT_FALSE(SysWindowTakeRaiseRequest(theirs));
    KillChild(child);

    SysWindowDestroy(mine);
    EXPECT_FALSE(SysWindowTakeRaiseRequest(mine));
}

TEST(SysWindow, RecordsWithoutTheirRaiseCountAreRead)
{
    SSysWindowInfo info;
    // The text has no line for raises, title or program, and parsing must still succeed with a
    // count of 0.
    ASSERT_TRUE(SysWindowParseRecord("pid 7\nclass \"C\"\nrect 0 0 10 10\nz 3\n", &info));
    EXPECT_EQ(info.raises, 0u);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the count survives the
    // trip only if it is written and read as unsigned.
    info.raises = 4000000000u;
    SSysWindowInfo back;
    ASSERT_TRUE(SysWindowParseRecord(SysWindowFormatRecord(info), &back));
    EXPECT_EQ(back.raises, 4000000000u);
    EXPECT_EQ(back.z, 3u);
}

// Only regular files of the folder are window records. A pipe at a record's name would hold a start that
// opened it for reading until it was killed, and a link would show a window from a file outside (here a
// record held as its owner holds it). The start runs in a child process that a watchdog ends.
TEST(SysWindow, StartReadsNoPipeAndNoLinkAtARecordName)
{
    CTempRegistryDir dir("wndplanted");
    const std::string windows = SysWindowDirectoryPath();
    const std::string outside = dir.Dir() + "/outside-record";
    // The holder writes a complete record with its own living process id, then locks the file. The
    // descriptor is deliberately left open, since the lock lasts only as long as it does. Followed
    // through a link, this record would pass for a real window.
    pid_t holder = StartHolder([&] {
        SSysWindowInfo record{(DWORD)::getpid(), u"Planted", u"", u"", FULL, true, 7};
        std::ofstream(outside) << SysWindowFormatRecord(record);
        int fd = ::open(outside.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_GT(holder, 0);
    // Ends the holder on every way out of the test, including an ASSERT that returns early.
    struct SHolderEnd
    {
        pid_t pid;
        ~SHolderEnd() { KillChild(pid); }
    } holderEnd{holder};
    const std::string recordBefore = ReadTestText(outside);
    ASSERT_NE(recordBefore, "");

    const struct
    {
        const char* what;
        bool (*plant)(const std::string& name, const std::string& outside);
    } cases[] = {
        {"a pipe",
         [](const std::string& name, const std::string&) { return ::mkfifo(name.c_str(), 0644) == 0; }},
        {"a link to a held record outside",
         [](const std::string& name, const std::string& target) {
             return ::symlink(target.c_str(), name.c_str()) == 0;
         }},
    };
    // How the start in the child ended: its exit status indexes these.
    const char* const ends[] = {"started", "the start made no window",
                                "the start found the window of the record outside",
                                "the start saw windows other than its own"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the pipe or link of the case before, without following the link, so that
        // create_directory finds the name free and returns true.
        std::filesystem::remove_all(windows);
        ASSERT_TRUE(std::filesystem::create_directory(windows));
        // The name begins with "w-" as real records do, so it can only be turned down for what
        // kind of file it is.
        ASSERT_TRUE(c.plant(windows + "/w-1-1", outside));

        // What a start does in the folder: its window is made above the others, and the game looks for
        // windows of its class and of its program.
        pid_t start = ForkChild([] {
            SYSWND window = SysWindowCreate(u"Game WndCls", u"Game", FULL, true);
            if (window == SYSWND_NONE)
                return 1;
            if (SysWindowFind(u"Planted", nullptr) != SYSWND_NONE)
                return 2;
            SSysWindowInfo info;
            // The planted record has z 7. Had it been counted, a window made above it could not
            // have z 1.
            if (SysWindowEnum() != std::vector<SYSWND>{window} || !SysWindowGetInfo(window, &info) ||
                info.z != 1)
                return 3;
            return 0;
        });
        ASSERT_GT(start, 0);
        int end = WaitChildFor(start, 120);
        // -2 means the child was still running when the time was up. It has to be killed, as a
        // start blocked on the pipe would not end by itself.
        if (end == -2)
        {
            KillChild(start);
            ADD_FAILURE() << "the start hung in the window folder and was killed after 120 s";
            continue;
        }
        // The range check keeps an exit status outside 0 to 3, or a negative result, from indexing
        // past the table.
        EXPECT_EQ(end, 0) << (end >= 0 && end < 4 ? ends[end] : "the start ended otherwise");
    }
    // The start must not have written to the outside file through the link either.
    EXPECT_EQ(ReadTestText(outside), recordBefore);
}
