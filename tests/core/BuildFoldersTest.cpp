#include "core/app/BuildFolders.h"
#include "core/app/StateFiles.h"
#include "core/settings/CIniStore.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/CTestTmpfs.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A finished saved game of the layout with this gamemode.
void WriteSavedGame(const fs::path& path, const char* gameMode)
{
    CIniStore store;
    int32_t file = store.NewFile(TRUE);
    store.SetRaw(store.AddSection(file, "maingame", 0), "gamemode", gameMode);
    store.SetBool(store.AddSection(file, "finalize", 0), "saved_ok", true);
    ASSERT_EQ(store.Save(file, SysUtf8ToUtf16(path.string().c_str()).c_str()), 1);
}

std::u16string Folder(const fs::path& path)
{
    return SysUtf8ToUtf16((path.string() + "/").c_str());
}
} // namespace

// A folder that both builds shared is split the first time: the QVGA build's folder gets copies of the
// tables, the score file and the menu states, and the QVGA game saved there; what the VGA build writes
// into the shared folder afterwards stays its own.
TEST(BuildFolders, SharedFolderIsSplitOnceKeepingEveryFile)
{
    CTestDir temp;
    const fs::path shared = temp.Path() / "shared";
    fs::create_directories(shared);
    const std::vector<std::string> copied = {"HighScores.sco", "hscores_classic.ino", "hscores_puzzle.ino",
                                             "main_menu.ino", "newgame_menu.ino"};
    const std::vector<std::string> notCopied = {"PlugInData.ino", "gamestate.ino.tmp",
                                                "hscores_classic.ino.unreadable", "fizzlo-registry.txt",
                                                "notes.txt"};
    WriteSavedGame(shared / "gamestate.ino", "fizzlo_qvga");
    const std::string saved = ReadTestText(shared / "gamestate.ino");
    for (const std::string& name : copied)
        WriteTestFile(shared / name, "shared " + name);
    for (const std::string& name : notCopied)
        WriteTestFile(shared / name, "shared " + name);

    SeparateBuildFiles(Folder(shared));
    std::vector<std::string> qvga = copied;
    qvga.push_back("gamestate.ino");
    std::sort(qvga.begin(), qvga.end());
    EXPECT_EQ(TestFolderNames(shared / "qvga"), qvga);
    for (const std::string& name : copied)
    {
        EXPECT_EQ(ReadTestText(shared / "qvga" / name), "shared " + name) << name;
        EXPECT_EQ(ReadTestText(shared / name), "shared " + name) << name;
    }
    for (const std::string& name : notCopied)
        EXPECT_EQ(ReadTestText(shared / name), "shared " + name) << name;
    EXPECT_EQ(ReadTestText(shared / "qvga/gamestate.ino"), saved);
    EXPECT_FALSE(fs::exists(shared / "gamestate.ino"));

    // Later starts copy nothing again.
    WriteTestFile(shared / "hscores_classic.ino", std::string("a VGA score"));
    SeparateBuildFiles(Folder(shared));
    EXPECT_EQ(ReadTestText(shared / "qvga/hscores_classic.ino"), "shared hscores_classic.ino");
}

// A first QVGA start on a full disk: the files the builds shared cannot be copied, and the QVGA build
// gets them as they are then; once there is room a later start copies them. A score the VGA build
// writes after the split never reaches the QVGA build's folder.
TEST(BuildFolders, SplitOnAFullDiskKeepsTheSharedFilesForTheQvgaBuild)
{
    CTestDir temp;
    CTestTmpfs disk(temp.Path() / "shared", 256);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const fs::path shared = disk.Path();
    const std::vector<std::string> names = {"HighScores.sco", "hscores_classic.ino", "main_menu.ino"};
    for (const std::string& name : names)
        WriteTestFile(shared / name, "score of " + name + std::string(2048, '.'));
    ASSERT_TRUE(disk.Fill());

    testing::internal::CaptureStderr();
    SeparateBuildFiles(Folder(shared));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("cannot copy " + (shared / "hscores_classic.ino").string() +
                        ": No space left on device; fizzlo_qvga gets it as it is now"),
              std::string::npos)
        << told;
    for (const std::string& name : names)
        EXPECT_EQ(ReadTestText(shared / "qvga" / name), ReadTestText(shared / name)) << name;

    // Room again; the VGA build writes a new score as the game writes a file.
    fs::remove(shared / "filler");
    const std::string later = "a later VGA score";
    const std::u16string table = SysUtf8ToUtf16((shared / "hscores_classic.ino").string().c_str());
    ASSERT_EQ(SysFileReplace(table.c_str(), later.data(), later.size(), 1, 0), SYSREPLACE_OK);

    testing::internal::CaptureStderr();
    SeparateBuildFiles(Folder(shared));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const std::string& name : names)
    {
        EXPECT_EQ(ReadTestText(shared / "qvga" / name), "score of " + name + std::string(2048, '.')) << name;
        EXPECT_FALSE(fs::equivalent(shared / "qvga" / name, shared / name)) << name;
    }
    EXPECT_EQ(ReadTestText(shared / "hscores_classic.ino"), later);
}

// A saved game in the shared folder goes to the build whose gamemode it names, and only there and only
// when that build has none; any other stays where it is.
TEST(BuildFolders, SavedGameGoesToTheBuildItNames)
{
    struct Case
    {
        const char* name;
        const char* gameMode; // null: a file that is no saved game
        bool qvgaHasOne;
        bool moved;
    };
    const Case cases[] = {
        {"qvga game", "fizzlo_qvga", false, true},          {"vga game", "fizzlo_vga", false, false},
        {"other layout", "fizzlo_qvga2", false, false},     {"no saved game", nullptr, false, false},
        {"qvga keeps its own", "fizzlo_qvga", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestDir temp;
        const fs::path shared = temp.Path();
        if (c.gameMode)
            WriteSavedGame(shared / "gamestate.ino", c.gameMode);
        else
            WriteTestFile(shared / "gamestate.ino", std::string("not a settings file"));
        const std::string before = ReadTestText(shared / "gamestate.ino");
        std::string own;
        if (c.qvgaHasOne)
        {
            fs::create_directories(shared / "qvga");
            WriteSavedGame(shared / "qvga/gamestate.ino", "fizzlo_qvga");
            own = ReadTestText(shared / "qvga/gamestate.ino");
        }

        SeparateBuildFiles(Folder(shared));
        EXPECT_EQ(fs::exists(shared / "gamestate.ino"), !c.moved);
        EXPECT_EQ(ReadTestText(shared / (c.moved ? "qvga/gamestate.ino" : "gamestate.ino")), before);
        if (c.qvgaHasOne)
        {
            EXPECT_EQ(ReadTestText(shared / "qvga/gamestate.ino"), own);
        }
        else if (!c.moved)
        {
            EXPECT_FALSE(fs::exists(shared / "qvga/gamestate.ino"));
        }
    }
}

// FIZZLO_PROGRAM_DIR names one build's folder: nothing is split there, and only the temporaries of saves
// cut short go.
TEST(BuildFolders, ProgramDirIsOneBuildsFolder)
{
    CTestDir temp;
    WriteSavedGame(temp.Path("gamestate.ino"), "fizzlo_qvga");
    WriteTestFile(temp.Path("gamestate.ino.tmp"), std::string("half"));
    WriteTestFile(temp.Path("HighScores.sco.tmp"), std::string("half"));
    WriteTestFile(temp.Path("notes.tmp"), std::string("mine"));
    ::setenv("FIZZLO_PROGRAM_DIR", temp.Path().c_str(), 1);
    PrepareStateFolders();
    ::unsetenv("FIZZLO_PROGRAM_DIR");
    EXPECT_EQ(TestFolderNames(temp.Path()), (std::vector<std::string>{"gamestate.ino", "notes.tmp"}));
}

// The start clears the temporaries of the game's own files, and only those: a save cut short or a link
// there goes (the link as a link), anything else is put aside untouched and told; a player's own file
// of a like name ("notes.ino.tmp") stays, as does everything outside.
TEST(BuildFolders, StartClearsOnlyTheTemporariesOfTheGamesOwnFiles)
{
    CHangWatchdog watchdog("a start with pipes at the temporaries' names");
    CTestDir temp;
    const fs::path folder = temp.Path("state"), outside = temp.Path("outside");
    fs::create_directories(folder);
    fs::create_directories(outside);
    WriteTestFile(outside / "letter", std::string("the player's letter"));
    const std::vector<SPlantedKind> kinds = PlantableKinds();
    const std::vector<std::string> names = StateFileNames();
    ASSERT_GT(names.size(), kinds.size() + 2);
    // Each name gets a file, a link or one of the kinds in turn.
    std::vector<std::string> stamps(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const fs::path temporary = folder / (names[i] + ".tmp");
        const size_t turn = i % (kinds.size() + 2);
        if (turn == 0)
            WriteTestFile(temporary, std::string("half"));
        else if (turn == 1)
            fs::create_symlink(outside / "letter", temporary);
        else
            PlantThing(kinds[turn - 2], temporary);
        stamps[i] = ThingStamp(temporary);
    }
    const std::vector<std::string> players = {"notes.ino.tmp", "mybackup.ino.tmp", "x.sco.tmp",
                                              "gamestate.ino.tmp.tmp", "gamestate.ino.unreadable.tmp"};
    for (const std::string& name : players)
        WriteTestFile(folder / name, "mine: " + name);
    fs::create_directories(folder / "folder.ino.tmp");

    ::setenv("FIZZLO_PROGRAM_DIR", folder.c_str(), 1);
    testing::internal::CaptureStderr();
    PrepareStateFolders();
    const std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("FIZZLO_PROGRAM_DIR");

    std::vector<std::string> left = players;
    left.push_back("folder.ino.tmp");
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const fs::path temporary = folder / (names[i] + ".tmp");
        const size_t turn = i % (kinds.size() + 2);
        if (turn < 2)
        {
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
            continue;
        }
        ExpectPutAside(temporary, folder / (names[i] + ".tmp.unreadable"), stamps[i], kinds[turn - 2], err);
        left.push_back(names[i] + ".tmp.unreadable");
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(TestFolderNames(folder), left);
    for (const std::string& name : players)
        EXPECT_EQ(ReadTestText(folder / name), "mine: " + name);
    EXPECT_EQ(TestFolderNames(outside), std::vector<std::string>{"letter"});
    EXPECT_EQ(ReadTestText(outside / "letter"), "the player's letter");
}
