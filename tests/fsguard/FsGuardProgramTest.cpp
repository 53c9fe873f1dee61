// The real fsguard program against a game window held by another process.
#include "core/settings/CRegistryKey.h"
#include "fsguard/CFsGuard.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysState.h"
#include "platform/system/SysText.h"
#include "tests/support/RegistryTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const WCHAR GAME_CLASS[] = u"Velko Fizzlo VGA 1.1 WndCls";
constexpr RECT FULL{0, 0, 480, 640};

enum class EScene
{
    GameDies,        // the game dies holding the screen: the keeper gives it back
    OtherFullScreen, // another program's full-screen window stays: nothing is touched
    GameGaveItBack,  // the game had written 0 itself: nothing is written
};

std::u16string FsGuardPath()
{
    // Without the variable, the program is looked for below the current folder.
    const char* dir = getenv("FZ_BINARY_DIR");
    return SysUtf8ToUtf16((std::string(dir ? dir : ".") + "/programs/fsguard").c_str());
}

// Used for the inode: a file replaced by one with the same text has equal contents but another
// inode. The struct holds usable data only when this returns true.
bool FileIdentity(const std::string& path, struct stat* st)
{
    return stat(path.c_str(), st) == 0;
}

// Each scene gets a fixture of its own, and so a registry folder of its own.
class FsGuardProgramTest : public ::testing::TestWithParam<EScene>
{
protected:
    CTempRegistryDir m_dir{"fsguardprog"};
};
} // namespace

TEST_P(FsGuardProgramTest, KeeperActsWhenTheGamesWindowIsGone)
{
    const EScene scene = GetParam();
    const DWORD counter = scene == EScene::GameGaveItBack ? 0 : 5;
    {
        CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, TRUE);
        ASSERT_TRUE(key.WriteDword(FS_GAME_ACTIVE_VALUE, counter));
    }
    // Hidden in the scenes where the game still holds the screen, so a taskbar shown at the end of
    // GameDies can only be the keeper's work.
    ASSERT_TRUE(SysSetTaskbarShown(scene == EScene::GameGaveItBack));

    // The window belongs to a child process, so killing that child takes the window away without
    // the game's own cleanup.
    pid_t game =
        StartHolder([] { return SysWindowCreate(GAME_CLASS, u"Velko Fizzlo VGA 1.1", FULL, true) != 0; });
    ASSERT_GT(game, 0);
    SYSWND other = SYSWND_NONE;
    if (scene == EScene::OtherFullScreen)
    {
        // Made by the test process itself, so it outlives the game and still covers the screen
        // when the keeper checks.
        other = SysWindowCreate(u"Launcher", u"Launcher", FULL, true);
        ASSERT_NE(other, SYSWND_NONE);
    }
    struct stat before;
    ASSERT_TRUE(FileIdentity(m_dir.RegistryPath(), &before));
    // Taken after all the setup, which itself changes the registry, and before the keeper starts.
    std::string textBefore = m_dir.ReadRegistryText();

    // The class name, blanks and all, is one argument.
    int keeper = SysSpawnProcess(FsGuardPath(), {GAME_CLASS});
    ASSERT_GT(keeper, 0);

    // While the game's window is there the keeper keeps waiting and touches nothing.
    usleep(1500 * 1000);
    // The keeper looks once a second, so 1.5 seconds takes in at least its first look.
    int status = 0;
    // With WNOHANG, 0 means the child is still running; it has not been reaped, so it can be
    // waited for again below.
    EXPECT_EQ(waitpid(keeper, &status, WNOHANG), 0) << "the keeper ended while the game ran";
    EXPECT_EQ(m_dir.ReadRegistryText(), textBefore);

    KillChild(game);
    int exitCode = WaitChildFor(keeper, 30);
    if (exitCode == -2)
    {
        // A keeper that is still waiting is killed and reaped before FAIL leaves the test, so no
        // process stays behind.
        kill(keeper, SIGKILL);
        WaitChild(keeper);
        FAIL() << "the keeper did not end after the game's window went";
    }
    EXPECT_EQ(exitCode, 0);

    CRegistryKey key(HKEY_LOCAL_MACHINE, FS_SERVICE_KEY, FALSE);
    // A lost value would read as REG_NO_DEFAULT and fail both expected numbers, 0 and 5.
    DWORD after = key.ReadDword(FS_GAME_ACTIVE_VALUE, REG_NO_DEFAULT);
    struct stat now;
    ASSERT_TRUE(FileIdentity(m_dir.RegistryPath(), &now));
    switch (scene)
    {
    case EScene::GameDies:
        EXPECT_EQ(after, 0u);
        EXPECT_TRUE(SysIsTaskbarShown());
        // 0x15 is 21, the flags number that the scripted tests expect in "fullscreen temp 21".
        EXPECT_EQ(SysGetFullScreenFlags(), 0x15u);
        break;
    case EScene::OtherFullScreen:
        EXPECT_EQ(after, 5u);
        // Still hidden, as the setup left it.
        EXPECT_FALSE(SysIsTaskbarShown());
        EXPECT_EQ(now.st_ino, before.st_ino); // the registry file was not rewritten
        EXPECT_EQ(m_dir.ReadRegistryText(), textBefore);
        break;
    case EScene::GameGaveItBack:
        // The counter was 0 from the start, so this alone proves little; the unchanged inode and
        // text show that the keeper did not write.
        EXPECT_EQ(after, 0u);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(m_dir.ReadRegistryText(), textBefore);
        break;
    }
    // The keeper's temporary window is gone with it.
    EXPECT_EQ(SysWindowFind(u"STATIC", nullptr), SYSWND_NONE);
    if (other != SYSWND_NONE)
        SysWindowDestroy(other);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FsGuardProgramTest,
                         ::testing::Values(EScene::GameDies, EScene::OtherFullScreen, EScene::GameGaveItBack),
                         [](const auto& info) {
                             // These become part of the test names, where GoogleTest allows only
                             // letters, digits and underscores and wants each one unique.
                             switch (info.param)
                             {
                             case EScene::GameDies:
                                 return "GameDies";
                             case EScene::OtherFullScreen:
                                 return "OtherFullScreenWindowStays";
                             default:
                                 return "GameGaveTheScreenBack";
                             }
                         });

// The program's side of the empty command line: it ends with 0 by itself, with no game window to
// wait for, and leaves the registry empty.
TEST(FsGuardProgram, WithoutArgumentsEndsAtOnce)
{
    CTempRegistryDir dir("fsguardempty");
    int keeper = SysSpawnProcess(FsGuardPath(), {});
    ASSERT_GT(keeper, 0);
    EXPECT_EQ(WaitChild(keeper), 0);
    EXPECT_EQ(dir.ReadRegistryText(), "");
}
