#include "core/app/CGameApp.h"
#include "core/resources/CResourceManager.h"
#include "platform/system/SysProcess.h"
#include "platform/system/SysStorage.h"
#include "platform/system/SysText.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>

namespace
{
AppConfig StorageConfig()
{
    static int instance = 0;
    return AppConfig{&instance, u"Fizzlo Storage Test",     nullptr, 30, 30, 0x8020, 1, 0, 0,
                     0,         {240, 320, 240, 320, 0, 0}, 101};
}

// A game application whose main window is a handle of the test's choice.
class CStorageTestApp : public CGameApp
{
public:
    explicit CStorageTestApp(HWND window) : CGameApp(StorageConfig(), SoundConfig{22050, 0, 1, 1, 16})
    {
        m_hWnd = window;
    }
    ~CStorageTestApp() override { m_hWnd = 0; }
};

// The steps of the child below that can fail, as its exit code.
enum
{
    CHILD_OK = 0,
    CHILD_NO_MOUNTS = 77,
    CHILD_NO_ARCHIVE = 2,
    CHILD_NO_EVENT = 3,
    CHILD_NOT_FATAL = 4,
    CHILD_WRONG_ERROR = 5,
};
} // namespace

// The game runs from a card (a file system of its own, holding the archives); the card is pulled out
// while the archive is open. The game hears of it and ends fatally, recording its own path.
TEST(StorageRemoval, PullingTheCardOfTheArchivesEndsTheGameFatally)
{
    CTestDir dir;
    std::filesystem::path program = std::filesystem::path(SysUtf16ToUtf8(SysGetModulePath())).parent_path();
    pid_t child = ForkChild([&] {
        // A private view of the mounts: the program's folder shows the test's folder, and the card is
        // mounted inside it, so its name is the first folder of the program's own path.
        std::filesystem::path card = program / "card";
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.Path().c_str(), program.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return (int)CHILD_NO_MOUNTS;
        std::filesystem::create_directories(card);
        if (::mount("fizzlo-card", card.c_str(), "tmpfs", 0, "size=256k") != 0)
            return (int)CHILD_NO_MOUNTS;

        CAppTestEnvironment env("storage");
        CArchiveWriter writer;
        BYTE data[4] = {1, 2, 3, 4};
        std::u16string path = SysUtf8ToUtf16((card / "gui.arc").c_str());
        CResourceManager manager;
        CResourceManager* old = g_pResourceManager;
        g_pResourceManager = &manager;
        if (writer.AddEntry(1, u"d", u"INI", data, sizeof data) != S_OK ||
            writer.WriteFile(path.c_str()) != S_OK || manager.AddArchive(path.c_str()) < 0)
            return (int)CHILD_NO_ARCHIVE;

        const HWND window = 0x61;
        CStorageTestApp app(window);
        app.OnStart();
        // Pulled out while the archive is open: the file system leaves the mount table at once.
        ::umount2(card.c_str(), MNT_DETACH);
        int result = CHILD_NO_EVENT;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (result == CHILD_NO_EVENT && std::chrono::steady_clock::now() < deadline)
        {
            SysWaitMessage(100);
            MSG msg;
            while (result == CHILD_NO_EVENT && SysPeekMessage(&msg))
            {
                if (msg.message != WM_FILECHANGEINFO || msg.hwnd != window)
                    continue;
                app.WindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                result = CHILD_NOT_FATAL;
                if (SysPeekMessage(&msg) && msg.message == WM_QUIT && msg.wParam == (WPARAM)QUIT_CODE_FATAL)
                    result =
                        std::u16string(app.GetError()) == SysGetModulePath() ? CHILD_OK : CHILD_WRONG_ERROR;
            }
        }
        app.OnStop();
        g_pResourceManager = old;
        return result;
    });
    ASSERT_GT(child, 0);
    int code = WaitChildFor(child, 60);
    if (code == CHILD_NO_MOUNTS)
        GTEST_SKIP() << "this machine allows no mounts";
    EXPECT_EQ(code, CHILD_OK);
}

TEST(StorageRemoval, SetModeIfAnyLeavesModeZeroAlone)
{
    CAppTestEnvironment env("setmode");
    CStorageTestApp app(0);
    EXPECT_EQ(app.SetModeIfAny(0), S_OK);
    EXPECT_EQ(app.GetMode(), MODE_START);
    EXPECT_EQ(app.SetModeIfAny(MODE_QUIT), S_OK);
    EXPECT_EQ(app.GetMode(), MODE_QUIT);
}
