#include "core/app/WinMain.h"
#include "core/window/CWindow.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysWindow.h"
#include "tests/core/EntryFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace
{
// A root window that quits the game on its first tick (or reports a fatal error, or runs out of memory
// on the game thread or the window thread), and writes a state file when it is destroyed, as the screens
// do.
bool g_bFatalOnTick = false;
enum class EOutOfMemory
{
    Never,
    OnTick, // the game thread
    OnDraw, // the window thread
};
EOutOfMemory g_eOutOfMemory = EOutOfMemory::Never;
class CQuittingRoot : public CWindow
{
public:
    HRESULT Tick(DWORD) override
    {
        if (g_eOutOfMemory == EOutOfMemory::OnTick)
            throw std::bad_alloc();
        if (g_bFatalOnTick)
            SysPostFatalError(u"/data/fizzlo_gui.arc");
        else if (g_eOutOfMemory == EOutOfMemory::Never)
            m_nAppRequest = APPREQ_QUIT;
        return 0;
    }
    void Draw(CGameSurface*, int, int, DWORD) override
    {
        if (g_eOutOfMemory == EOutOfMemory::OnDraw)
            throw std::bad_alloc();
    }
    ~CQuittingRoot() override
    {
        std::ofstream state(SysUtf16ToUtf8(g_strProgramDir.GetString()) + "state.ino");
        state << "saved";
    }
};
CWindow* MakeQuittingRoot()
{
    return new CQuittingRoot();
}

// The one message that memory ran out, or (told false) no message at all.
void ExpectOutOfMemoryTold(bool told)
{
    ASSERT_EQ(g_boxes.size(), told ? 1u : 0u);
    if (told)
    {
        EXPECT_EQ(g_boxes[0].text, std::u16string(OUT_OF_MEMORY_TEXT));
        EXPECT_EQ(g_boxes[0].type, MB_ICONHAND);
    }
}

// A keeper whose start runs out of memory: before the run.
int SpawnWithoutMemory(const std::u16string&, const std::vector<std::u16string>&)
{
    throw std::bad_alloc();
}

} // namespace

TEST(WinMain, CommandLineAndFreeMemory)
{
    struct
    {
        const BuildConfig* build;
        const char16_t* commandLine;
        const char* freeMemory;
        bool box;
        const char16_t* text;
    } cases[] = {
        // Figures that would read the same get the decimals that tell them apart.
        {&s_Vga, u"", "7999999", true,
         u"To run the game you need at least 7.629395 MB of free program memory. Now free 7.629394 MB."},
        {&s_Vga, u"", "7990000", true,
         u"To run the game you need at least 7.63 MB of free program memory. Now free 7.62 MB."},
        {&s_Vga, u"", "7900000", true,
         u"To run the game you need at least 7.6 MB of free program memory. Now free 7.5 MB."},
        {&s_Vga, u"/NoCloseFS", "7999999", false, nullptr},
        {&s_Vga, u" /NoCloseFS", "7999999", true, nullptr},
        {&s_Vga, u"/noclosefs", "7999999", true, nullptr},
        {&s_Vga, u"/NoCloseFS x", "7999999", true, nullptr},
        {&s_Vga, u"", "0", true,
         u"To run the game you need at least 7.6 MB of free program memory. Now free 0.0 MB."},
        {&s_Qvga, u"", "3999999", true,
         u"To run the game you need at least 3.814697 MB of free program memory. Now free 3.814696 MB."},
        {&s_Qvga, u"", "3000000", true,
         u"To run the game you need at least 3.8 MB of free program memory. Now free 2.9 MB."},
        {&s_Qvga, u"/NoCloseFS", "3999999", false, nullptr},
    };
    for (const auto& c : cases)
    {
        CEntryFixture fixture("memory", c.freeMemory);
        EXPECT_EQ(RunEntry(*c.build, c.commandLine), EXIT_LOW_MEMORY) << SysUtf16ToUtf8(c.commandLine);
        ASSERT_EQ(g_boxes.size(), c.box ? 1u : 0u) << SysUtf16ToUtf8(c.commandLine);
        if (c.box)
        {
            EXPECT_EQ(g_boxes[0].caption, u"Error");
            EXPECT_EQ(g_boxes[0].type, MB_ICONHAND);
            if (c.text)
            {
                EXPECT_EQ(g_boxes[0].text, c.text);
            }
        }
        EXPECT_TRUE(g_spawns.empty());
        EXPECT_EQ(fixture.Env().Registry().Text(),
                  CSysMemoryRegistry().Text()); // nothing written before the memory check passed
    }
}

TEST(WinMain, ExactlyTheThresholdStartsAndTheKeeperIsSpawned)
{
    for (const BuildConfig* build : {&s_Vga, &s_Qvga})
    {
        CEntryFixture fixture("threshold", build == &s_Vga ? "8000000" : "4000000");
        g_nSpawnResult = -1; // a keeper that cannot start changes nothing
        // No archives: the game's own message, and a start that failed.
        EXPECT_EQ(RunEntry(*build, u""), EXIT_START_FAILED);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, u"Not all resource files found.\nReinslall program.");
        ASSERT_EQ(g_spawns.size(), 1u);
        std::u16string module = SysGetModulePath();
        EXPECT_EQ(g_spawns[0].path, module.substr(0, module.rfind(u'/') + 1) + u"fsguard");
        EXPECT_EQ(g_spawns[0].args,
                  std::vector<std::u16string>{std::u16string(build->pszTitle) + u" WndCls"});
        // The keeper's key exists.
        EXPECT_NE(fixture.Env().Registry().Text().find("LumbraeService\\Settings"), std::string::npos);
    }
}

TEST(WinMain, FullScreenIsGivenBackUnlessNoCloseFS)
{
    for (const char16_t* commandLine : {u"", u"/NoCloseFS"})
    {
        CEntryFixture fixture("noclosefs");
        fixture.SeedContent(s_Vga);
        SetRootWindowFactory(MakeQuittingRoot);
        EXPECT_EQ(RunEntry(s_Vga, commandLine), 0);
        bool noClose = commandLine[0] != 0;
        EXPECT_EQ(fixture.Env().ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), noClose ? 1u : 0u);
        // The ordinary end runs the destructors: the screens save.
        EXPECT_TRUE(std::filesystem::exists(fixture.Env().Folder() + "/state.ino"));
    }
}

TEST(WinMain, SecondCopyHandsOverAndTouchesNoRegistry)
{
    CEntryFixture fixture("second");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    if (child == 0)
    {
        // The first copy: holds the instance lock and shows its window.
        bool ok = AcquireRunOnce(RUN_ONCE_NAME);
        RECT rect = {0, 0, 480, 640};
        SYSWND window = SysWindowCreate(u"Velko Fizzlo VGA 1.1 WndCls", u"Velko Fizzlo VGA 1.1", rect, true);
        char byte = (ok && window) ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(done[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    SYSWND first = SysWindowFind(u"Velko Fizzlo VGA 1.1 WndCls", nullptr);
    SSysWindowInfo info;
    ASSERT_TRUE(SysWindowGetInfo(first, &info));
    EXPECT_EQ(info.pid, (DWORD)child);
    // The running copy's window is found by its program path, in any letter case.
    std::u16string module = SysGetModulePath();
    EXPECT_EQ(FindWindowByModule(module.c_str()), first);
    std::u16string upper = module;
    for (WCHAR& ch : upper)
        ch = (ch >= u'a' && ch <= u'z') ? (WCHAR)(ch - u'a' + u'A') : ch;
    EXPECT_EQ(FindWindowByModule(upper.c_str()), first);
    EXPECT_EQ(FindWindowByModule(u"/usr/bin/other"), 0u);

    EXPECT_EQ(RunEntry(s_Vga, u""), 0);
    EXPECT_EQ(SysWindowEnum().front(), first);
    EXPECT_EQ(fixture.Env().Registry().Text(), CSysMemoryRegistry().Text());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(g_spawns.empty());

    (void)!::write(done[1], &byte, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST(WinMainDeathTest, FatalErrorEndsAtOnceWithoutSaving)
{
    // Forked as it is: the run uses this test's folder, which the check below reads and the fixture
    // removes (a child started afresh would leave a folder of its own behind, unseen).
    GTEST_FLAG_SET(death_test_style, "fast");
    CEntryFixture fixture("fatal");
    fixture.SeedContent(s_Vga);
    SetRootWindowFactory(MakeQuittingRoot);
    g_bFatalOnTick = true;
    EXPECT_EXIT(RunEntry(s_Vga, u""), testing::ExitedWithCode(EXIT_START_FAILED), "/data/fizzlo_gui.arc");
    g_bFatalOnTick = false;
    EXPECT_FALSE(std::filesystem::exists(fixture.Env().Folder() + "/state.ino"));
}

// The message says that memory ran out, with no figure: the free memory the system reports (95.4 MB
// here) says nothing of what the game could still take.
TEST(WinMain, RunningOutOfMemoryEndsWithTheLowMemoryStatusAfterSaving)
{
    struct
    {
        EOutOfMemory where;
        const BuildConfig* build;
        const char16_t* commandLine;
    } cases[] = {
        {EOutOfMemory::OnTick, &s_Vga, u""},
        {EOutOfMemory::OnDraw, &s_Vga, u""},
        {EOutOfMemory::OnTick, &s_Qvga, u""},
        {EOutOfMemory::OnTick, &s_Vga, u"/NoCloseFS"}, // no message, as at the start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((int)c.where);
        CEntryFixture fixture("outofmemory");
        fixture.SeedContent(*c.build);
        SetRootWindowFactory(MakeQuittingRoot);
        g_eOutOfMemory = c.where;
        EXPECT_EQ(RunEntry(*c.build, c.commandLine), EXIT_LOW_MEMORY);
        g_eOutOfMemory = EOutOfMemory::Never;
        ExpectOutOfMemoryTold(c.commandLine[0] == 0);
        // The destructors ran: the screens saved, and the screen was given back.
        EXPECT_TRUE(std::filesystem::exists(fixture.Env().Folder() + "/state.ino"));
        EXPECT_EQ(fixture.Env().ReadDword(FS_SERVICE_KEY, FS_GAME_ACTIVE_VALUE), c.commandLine[0] ? 1u : 0u);
    }
}

// Memory that runs out outside the run (here as the keeper starts) ends the game as in the run: the
// message that memory ran out, without the free-memory figure of the start's check (which passed), and
// the low-memory status (35 as the process's).
TEST(WinMain, RunningOutOfMemoryOutsideTheRunEndsWithTheLowMemoryStatus)
{
    const struct
    {
        const BuildConfig* build;
        const char16_t* commandLine;
    } cases[] = {{&s_Vga, u""}, {&s_Qvga, u""}, {&s_Vga, u"/NoCloseFS"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SysUtf16ToUtf8(c.build->pszTitle) + " " + SysUtf16ToUtf8(c.commandLine));
        CEntryFixture fixture("outside");
        fixture.SeedContent(*c.build);
        SetRootWindowFactory(MakeQuittingRoot);
        SysSetSpawnHook(SpawnWithoutMemory);
        const int status = RunEntry(*c.build, c.commandLine);
        EXPECT_EQ(status, EXIT_LOW_MEMORY);
        EXPECT_EQ(status & 0xFF, 35);
        ExpectOutOfMemoryTold(c.commandLine[0] == 0);
        // The run never began.
        EXPECT_FALSE(std::filesystem::exists(fixture.Env().Folder() + "/state.ino"));
    }
}
