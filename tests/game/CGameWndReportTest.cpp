#include "core/app/BuildConfig.h"
#include "core/settings/CIniStore.h"
#include "core/settings/CRegistryKey.h"
#include "tests/game/GameWndFixture.h"
#include "tests/support/PlantedThings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr const WCHAR* VGA_SHELL_KEY = u"SOFTWARE\\Velkoworks\\Lumbrae VGA";
constexpr const WCHAR* QVGA_SHELL_KEY = u"SOFTWARE\\Velkoworks\\Lumbrae";

class GameWndReportTest : public GameWndFixture
{
protected:
    ~GameWndReportTest() override
    {
        m_pGame.reset();
        g_pBuild = nullptr;
    }

    // A game that gains the points and ends (unfinished, so it is saved as well).
    void PlayFor(int32_t points)
    {
        NewGame();
        Game().m_Gun.AddScore(points);
        EndGame();
    }
    // The registry value the shell reads ("" when missing).
    std::u16string ShellValue(const WCHAR* key = VGA_SHELL_KEY)
    {
        CRegistryKey reg(HKEY_LOCAL_MACHINE, key, FALSE);
        return reg.ReadString(u"PlugInData", nullptr).GetString();
    }
    void SetShellValue(const std::u16string& path)
    {
        CRegistryKey reg(HKEY_LOCAL_MACHINE, VGA_SHELL_KEY, TRUE);
        reg.WriteString(u"PlugInData", path.c_str());
    }
    // The sections of a scrambled settings file with their entries, as "[name] key=value ..." lines.
    static std::vector<std::string> Report(const std::u16string& path)
    {
        std::vector<std::string> lines;
        CIniStore store;
        store.SetScramble(TRUE);
        if (store.Load(path.c_str()) < 0)
            return lines;
        for (const CIniSection* section : store.m_Sections)
        {
            std::string line = std::string("[") + section->m_pName + "]";
            for (const char* key : section->GetKeys())
                line += std::string(" ") + key + "=" + section->FindValue(key);
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Entry(int32_t points)
    {
        return "[LumbPlugInInfo] plugin_name=Fizzlo res_count=1 1_res_name=water 1_res_add=" +
               std::to_string(points);
    }
    // A settings file of the shell's in another folder.
    std::u16string WriteShellFile(const std::filesystem::path& path)
    {
        CIniStore store;
        int32_t file = store.NewFile(TRUE);
        store.SetString(store.AddSection(file, "main", 0), "Version", CWString(u"1.0"));
        store.SetInt(store.AddSection(file, "OtherGame", 0), "points", 9);
        EXPECT_EQ(store.Save(file, path.u16string().c_str()), 1);
        return path.u16string();
    }

    CTestDir m_Elsewhere;
};
} // namespace

TEST_F(GameWndReportTest, GameWithoutPointsReportsNothing)
{
    PlayFor(0);
    EXPECT_FALSE(FileExists("PlugInData.ino"));
    EXPECT_EQ(ShellValue(), u"");
    // Losing points is no gain either.
    NewGame();
    Game().SetScore(50);
    Game().m_Gun.SetScore(20);
    EndGame();
    EXPECT_FALSE(FileExists("PlugInData.ino"));
}

TEST_F(GameWndReportTest, EveryGameAppendsItsPointsToTheFileItMadeOnce)
{
    PlayFor(30);
    EXPECT_EQ(ShellValue(), FilePath("PlugInData.ino"));
    PlayFor(45);
    EXPECT_EQ(Report(FilePath("PlugInData.ino")),
              (std::vector<std::string>{"[main] Version=1.0", Entry(30), Entry(45)}));
    EXPECT_EQ(ShellValue(), FilePath("PlugInData.ino"));
}

TEST_F(GameWndReportTest, FileTheShellNamesElsewhereIsAppendedTo)
{
    const std::u16string shellFile = WriteShellFile(m_Elsewhere.Path("shell.ino"));
    SetShellValue(shellFile);
    PlayFor(12);
    EXPECT_EQ(Report(shellFile),
              (std::vector<std::string>{"[main] Version=1.0", "[OtherGame] points=9", Entry(12)}));
    EXPECT_EQ(ShellValue(), shellFile);
    EXPECT_FALSE(FileExists("PlugInData.ino"));
}

TEST_F(GameWndReportTest, FileThatCannotBeLoadedIsReplacedByOneInTheSaveFolder)
{
    // A missing file, and a file that is not a settings file (left as it was).
    WriteTestFile(m_Elsewhere.Path("notes.txt"), std::string("the shell's notes, not a settings file\n"));
    const std::vector<BYTE> notes = ReadTestFile(m_Elsewhere.Path("notes.txt"));
    for (const std::u16string& named :
         {m_Elsewhere.WidePath("missing.ino"), m_Elsewhere.WidePath("notes.txt")})
    {
        std::filesystem::remove(m_Dir.Path("PlugInData.ino"));
        SetShellValue(named);
        PlayFor(7);
        EXPECT_EQ(ShellValue(), FilePath("PlugInData.ino"));
        EXPECT_EQ(Report(FilePath("PlugInData.ino")),
                  (std::vector<std::string>{"[main] Version=1.0", Entry(7)}));
    }
    EXPECT_EQ(ReadTestFile(m_Elsewhere.Path("notes.txt")), notes);
    EXPECT_FALSE(std::filesystem::exists(m_Elsewhere.Path("missing.ino")));
}

// Anything at the name of the data file the game makes that is no regular file (a folder, a pipe, a
// socket, a device), or a link that leads to one, is never opened: the report puts it aside (the link as
// a link, what it points to untouched) and makes the file anew, whether or not the shell names it. One
// of those that the shell names in another folder is left as it is, and the game makes its own file.
TEST_F(GameWndReportTest, WhatIsInTheWayOfTheReportIsPutAside)
{
    const std::filesystem::path own = m_Dir.Path("PlugInData.ino");
    const std::string aside = own.string() + ".unreadable";
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            for (bool named : {false, true})
            {
                std::optional<CPlantedAtName> planted(std::in_place, kind, viaLink, own,
                                                      m_Elsewhere.Path("things"));
                SCOPED_TRACE(planted->What() + (named ? ", named by the shell" : ""));
                SetShellValue(named ? own.u16string() : u"");
                testing::internal::CaptureStderr();
                PlayFor(40);
                const std::string err = testing::internal::GetCapturedStderr();
                planted->ExpectPutAside(aside, err);
                EXPECT_EQ(err, own.string() + " is in the way (" + planted->Told() + "); it is kept as " +
                                   aside + "\n");
                EXPECT_EQ(Report(own.u16string()),
                          (std::vector<std::string>{"[main] Version=1.0", Entry(40)}));
                EXPECT_EQ(ShellValue(), own.u16string());

                planted.reset();
                std::filesystem::remove_all(aside);
                std::filesystem::remove_all(m_Elsewhere.Path("things"));
                std::filesystem::remove(own);
            }
        }
        SCOPED_TRACE(std::string(kind.what) + " named by the shell elsewhere");
        const CPlantedAtName shells(kind, false, m_Elsewhere.Path("shell.ino"), m_Elsewhere.Path("things"));
        SetShellValue(m_Elsewhere.Path("shell.ino").u16string());
        testing::internal::CaptureStderr();
        PlayFor(40);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        shells.ExpectLeft();
        EXPECT_EQ(Report(own.u16string()), (std::vector<std::string>{"[main] Version=1.0", Entry(40)}));
        EXPECT_EQ(ShellValue(), own.u16string());
        std::filesystem::remove(own);
        std::filesystem::remove_all(m_Elsewhere.Path("shell.ino"));
    }
}

TEST_F(GameWndReportTest, PointsAreCountedOnceAcrossRestoreAndNextLevel)
{
    NewGame();
    Game().m_Gun.AddScore(100);
    EndGame(); // reports 100 and saves
    NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
    ASSERT_EQ(Game().GetScore(), 100);
    Game().m_Gun.AddScore(15);
    EndGame();
    // The next puzzle level carries the score on.
    NewGame();
    Game().SetScore(115);
    Game().m_Gun.AddScore(5);
    Game().SetGameOver();
    EndGame();
    EXPECT_EQ(Report(FilePath("PlugInData.ino")),
              (std::vector<std::string>{"[main] Version=1.0", Entry(100), Entry(15), Entry(5)}));
}

TEST_F(GameWndReportTest, ShellKeyAndNameComeFromTheBuild)
{
    BuildConfig qvga = {};
    qvga.pszShellKey = QVGA_SHELL_KEY;
    qvga.pszPluginName = u"FizzloQ";
    g_pBuild = &qvga;
    PlayFor(3);
    EXPECT_EQ(ShellValue(QVGA_SHELL_KEY), FilePath("PlugInData.ino"));
    EXPECT_EQ(ShellValue(VGA_SHELL_KEY), u"");
    EXPECT_EQ(Report(FilePath("PlugInData.ino"))[1],
              "[LumbPlugInInfo] plugin_name=FizzloQ res_count=1 1_res_name=water 1_res_add=3");
}
