#include "core/settings/CIniStore.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysTime.h"
#include "tests/game/FieldGrid.h"
#include "tests/game/GameWndFixture.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/PlantedThings.h"
#include "tools/lib/CIniText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{
class GameWndSaveTest : public GameWndFixture
{
protected:
    // The saved game as text ("" when there is none).
    std::string SavedText() const
    {
        CIniStore store;
        store.SetScramble(TRUE);
        int32_t file = store.Load(FilePath("gamestate.ino").c_str());
        std::string text, error;
        if (file < 0 || !CIniText::Dump(store, file, &text, &error))
            return "";
        return text;
    }
    // Writes the text as the saved game.
    void WriteSaved(const std::string& text)
    {
        CIniStore store;
        store.SetScramble(TRUE);
        int32_t file = -1;
        std::string error;
        ASSERT_TRUE(CIniText::Compile(text, &store, &file, &error)) << error;
        ASSERT_EQ(store.Save(file, FilePath("gamestate.ino").c_str()), 1);
    }
    // The keys of a section of the saved game, in order.
    std::vector<std::string> SavedKeys(const char* section) const
    {
        CIniStore store;
        store.SetScramble(TRUE);
        std::vector<std::string> keys;
        if (store.Load(FilePath("gamestate.ino").c_str()) < 0 || !store.FindSection(section))
            return keys;
        for (const char* key : store.FindSection(section)->GetKeys())
            keys.push_back(key);
        return keys;
    }
    // A classic game with a few shots fired, some points and a turned crossbow, left unfinished.
    void PlayAndLeave()
    {
        NewGame();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(FireAndWait());
        Game().m_Gun.AddScore(37);
        Game().m_Gun.Rotate(-1500);
    }
    // The saved game comes back as a game with the score; that game then ends, which removes it.
    void ContinueAndEnd(int32_t score)
    {
        ASSERT_TRUE(IsFinishedSave(FilePath("gamestate.ino").c_str()));
        NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
        EXPECT_EQ(Game().GetState(), GWS_PLAYING);
        EXPECT_EQ(Game().GetScore(), score);
        Game().SetGameOver();
        EndGame();
        EXPECT_FALSE(FileExists("gamestate.ino"));
    }
};

// What a restore must bring back of a game.
struct SGameState
{
    GridRows grid;
    std::vector<int32_t> states, types;
    int32_t first, total, lowest, loaded, score, counter;
    std::vector<int32_t> belt;
    int32_t puzzleAmmo; // loadings left of a puzzle's sequence

    static SGameState Of(CGameWnd& game)
    {
        SGameState s{DumpGrid(game.m_Field),
                     {},
                     {},
                     game.m_Field.m_nFirstRowWithBubbles,
                     game.m_Field.m_nTotalBubbleCount,
                     game.m_Field.m_nLowestRow,
                     game.m_Gun.m_Loaded.GetIndex(),
                     game.GetScore(),
                     game.m_nShootCounter,
                     {},
                     game.m_Gun.m_nPuzzleAmmoCount};
        for (int32_t r = 0; r < game.m_Field.m_nRows; ++r)
            for (int32_t c = 0; c < game.m_Field.m_nCols; ++c)
            {
                s.states.push_back(game.m_Field.Cell(c, r).GetState());
                s.types.push_back(game.m_Field.Cell(c, r).GetType());
            }
        for (const CBubble& b : game.m_Gun.m_Belt)
            s.belt.push_back(b.GetIndex());
        return s;
    }
    bool operator==(const SGameState&) const = default;
};

// The text with every occurrence of from replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text without the whole lines.
std::string Without(const std::string& text, const std::string& lines)
{
    return Replaced("\n" + text, "\n" + lines + "\n", "\n").substr(1);
}
} // namespace

TEST_F(GameWndSaveTest, ClassicGameComesBackAsItWasLeft)
{
    PlayAndLeave();
    Game().m_Settings.m_nMaxAmmoBomb = 2;
    const SGameState before = SGameState::Of(Game());
    EXPECT_EQ(before.counter, 4);
    EndGame();
    ASSERT_TRUE(IsFinishedSave(FilePath("gamestate.ino").c_str()));

    NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
    CGameWnd& game = Game();
    EXPECT_EQ(game.GetState(), GWS_PLAYING);
    EXPECT_EQ(game.GetGameType(), GAME_CLASSIC);
    EXPECT_EQ(SGameState::Of(game), before);
    EXPECT_TRUE(FieldInvariant(game.m_Field));
    EXPECT_STREQ(game.GetSettingsName(), "test_lvl");
    EXPECT_EQ(game.m_Settings.m_nShootsToFieldDown, 20);
    EXPECT_EQ(game.m_Settings.m_nShootsToNewRow, 40);
    EXPECT_EQ(game.m_Settings.m_nMaxAmmoBomb, 2);
    EXPECT_EQ(game.m_Settings.m_nFieldCols, 7);
    EXPECT_EQ(game.m_Settings.m_nShowNextAmmo, 3);
    EXPECT_EQ(game.m_nReportedScore, before.score);
    EXPECT_FALSE(game.m_Field.m_bIsPuzzle);
    EXPECT_EQ(game.m_Field.m_pGun, &game.m_Gun);
    // The game goes on: the restored crossbow loads and fires.
    EXPECT_TRUE(FireAndWait());
}

TEST_F(GameWndSaveTest, SavedGameHoldsItsSectionsInOrder)
{
    PlayAndLeave();
    const int32_t rows = Game().m_Field.m_nRows, cols = Game().m_Field.m_nCols;
    EndGame();
    std::vector<std::string> expected = {"maingame", "bubble_field"};
    for (int32_t r = 0; r < rows; ++r)
    {
        expected.push_back(std::to_string(r));
        for (int32_t c = 0; c < cols; ++c)
            expected.push_back(std::to_string(r) + " " + std::to_string(c));
    }
    for (const char* name :
         {"bubble_field_dead_bubbles", "bubble_gun", "bubble_gun_ammo", "wheel_box", "finalize"})
        expected.push_back(name);
    EXPECT_EQ(SectionNames("gamestate.ino"), expected);
    EXPECT_EQ(SavedKeys("maingame"),
              (std::vector<std::string>{"gamemode", "gametype", "m_sSecName", "bubblestore",
                                        "m_nShootCounter", "m_nShootsToFieldDown", "m_nShootsToNewRow",
                                        "m_nMaxAmmoBomb", "m_nMaxAmmoPointers", "m_nMaxAmmoMulticolors"}));
    const std::string text = SavedText();
    EXPECT_NE(
        text.find(
            "[maingame]\ngamemode=test\ngametype=0\nm_sSecName=test_lvl\nbubblestore=BubblesStdStore\n"),
        std::string::npos);
    EXPECT_NE(text.find("[finalize]\nsaved_ok=1\n"), std::string::npos);
}

TEST_F(GameWndSaveTest, PuzzleGameSavesItsLevelAndComesBackAsPuzzle)
{
    AddPuzzles("level\nbelt 1\nammo R G\n| R . . . . . .\n"
               "level\ndown 7\nammo G G R Y\n| R R G . . . .\n|  . Y . . . . .\n");
    NewPuzzle(1);
    ASSERT_TRUE(FireAndWait());
    Game().SetScore(250);
    const SGameState before = SGameState::Of(Game());
    EndGame();
    EXPECT_EQ(SavedKeys("maingame"),
              (std::vector<std::string>{"gamemode", "gametype", "pzl_lvl_name", "pzl_lvl_num", "bubblestore",
                                        "m_nShootCounter", "m_nShootsToFieldDown", "m_nShootsToNewRow",
                                        "m_nMaxAmmoBomb", "m_nMaxAmmoPointers", "m_nMaxAmmoMulticolors"}));
    EXPECT_NE(SavedText().find("gametype=1\npzl_lvl_name=test_puzzle\npzl_lvl_num=1\n"), std::string::npos);

    NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
    CGameWnd& game = Game();
    EXPECT_EQ(game.GetGameType(), GAME_PUZZLE);
    EXPECT_EQ(game.GetPuzzleSet(), CWString(u"test_puzzle"));
    EXPECT_EQ(game.GetPuzzleLevel(), 1);
    EXPECT_EQ(game.GetSettingsName(), nullptr);
    EXPECT_TRUE(game.m_Field.m_bIsPuzzle);
    EXPECT_EQ(game.m_Settings.m_nShootsToFieldDown, 7);
    EXPECT_EQ(game.m_Settings.m_nShootsToNewRow, 30000);
    EXPECT_EQ(SGameState::Of(game), before);
}

TEST_F(GameWndSaveTest, GameOverRemovesTheSavedGame)
{
    PlayAndLeave();
    EndGame();
    ASSERT_TRUE(FileExists("gamestate.ino"));
    NewGame();
    Game().SetGameOver();
    EndGame();
    EXPECT_FALSE(FileExists("gamestate.ino"));
    EXPECT_FALSE(IsFinishedSave(FilePath("gamestate.ino").c_str()));
}

TEST_F(GameWndSaveTest, SavedGamesThatDoNotFitAreNotRestored)
{
    PlayAndLeave();
    EndGame();
    const std::string saved = SavedText();
    ASSERT_FALSE(saved.empty());
    struct SCase
    {
        const char* what;
        std::string text;
        bool finished;
    };
    const SCase cases[] = {
        {"another layout's game mode", Replaced(saved, "gamemode=test", "gamemode=other"), true},
        {"no finalize", Without(saved, "[finalize]\nsaved_ok=1"), false},
        {"no maingame", Replaced(saved, "[maingame]", "[othergame]"), true},
        {"a missing cell", Replaced(saved, "[2 3]", "[2 x]"), true},
        {"a kind outside the store", Replaced(saved, "m_nPhizBubIdx=1\n", "m_nPhizBubIdx=99\n"), true},
        {"the first row out of the grid",
         Replaced(saved, "m_nFirstRowWithBubbles=1", "m_nFirstRowWithBubbles=40"), true},
        {"a huge grid", Replaced(saved, "m_nCols=7", "m_nCols=100000"), true},
        {"no crossbow", Replaced(saved, "[bubble_gun]", "[bubble_gum]"), true},
    };
    for (const SCase& c : cases)
    {
        WriteSaved(c.text);
        EXPECT_EQ(IsFinishedSave(FilePath("gamestate.ino").c_str()), c.finished) << c.what;
        NewGame([](CGameWnd& game) {
            game.LoadSettings("test_lvl");
            game.SetGameType(GAME_PUZZLE);
            game.SetState(GWS_RESTORE);
        });
        EXPECT_EQ(Game().GetState(), GWS_PLAYING) << c.what;
        EXPECT_EQ(Game().GetGameType(), GAME_CLASSIC) << c.what;
        EXPECT_EQ(Game().m_Field.m_nTotalBubbleCount, 21) << c.what;
        EXPECT_TRUE(FieldInvariant(Game().m_Field)) << c.what;
        Game().SetGameOver();
        EndGame();
    }
}

TEST_F(GameWndSaveTest, RestoreReadsDefaultsForMissingKeys)
{
    PlayAndLeave();
    EndGame();
    WriteSaved(Without(Without(SavedText(), "m_nShootsToFieldDown=20"), "m_nMaxAmmoPointers=0"));
    NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
    EXPECT_EQ(Game().GetGameType(), GAME_CLASSIC);
    EXPECT_EQ(Game().m_Settings.m_nShootsToFieldDown, 10);
    EXPECT_EQ(Game().m_Settings.m_nMaxAmmoPointers, 5);
    EXPECT_EQ(Game().m_Settings.m_nShootsToNewRow, 40);
}

TEST_F(GameWndSaveTest, LevelWithoutCeilingPaceBringsTheCeilingDownEveryTenShots)
{
    AddPuzzles("level\nammo R G Y R G Y R G Y R G Y R G Y R G Y R G Y\n| R . . . . . G\n");
    // The same level without its pace.
    std::string text = "[test_puzzle_1_bubble_field]\nm_nCols=7\nm_nRows=2\nm_nTotalBubbleCount=2\n";
    for (int r = 0; r < 2; ++r)
    {
        text += "[test_puzzle_1 " + std::to_string(r) + "]\noffset=" + (r == 0 ? "1" : "0") + "\n";
        for (int c = 0; c < 7; ++c)
            text += "[test_puzzle_1 " + std::to_string(r) + " " + std::to_string(c) + "]\nm_nPhizBubIdx=" +
                    (r == 0   ? "1\nm_bBubHitUpWall=1\nm_curBubState=5"
                     : c == 0 ? "1"
                     : c == 6 ? "2"
                              : "0") +
                    "\n";
    }
    text += "[test_puzzle_1_bubble_gun]\nm_nRandBubblesCount=20\nm_nShowRandBubble=3\n"
            "[test_puzzle_1_bubble_gun_ammo]\n";
    for (int i = 0; i <= 20; ++i)
        text += "ammo_idx" + std::to_string(i) + "=" + std::to_string(1 + i % 3) + "\n";
    Install();
    m_Settings.Add(text);
    NewPuzzle(1);
    ASSERT_EQ(Game().GetGameType(), GAME_PUZZLE);
    EXPECT_EQ(Game().m_Settings.m_nShootsToFieldDown, 10);
    std::vector<int32_t> ceilingAt;
    for (int shot = 1; shot <= 10 && Game().GetState() == GWS_PLAYING; ++shot)
    {
        const int32_t first = Game().m_Field.m_nFirstRowWithBubbles;
        ASSERT_TRUE(FireAndWait()) << shot;
        if (Game().m_Field.m_nFirstRowWithBubbles != first)
            ceilingAt.push_back(shot);
    }
    // The counter starts at 1: the 9th stuck shot makes it 10.
    ASSERT_FALSE(ceilingAt.empty());
    EXPECT_EQ(ceilingAt[0], 9);
    Game().SetGameOver();
}

// A save that fails leaves no saved game (the next start must not offer an older one), no temporary file,
// and a line on stderr that names the file.
TEST_F(GameWndSaveTest, FailedSaveLeavesNoSavedGame)
{
    static SSysFileOps noCreate = SysDefaultFileOps();
    noCreate.pfnOpen = [](const char* path, int mode) {
        return mode == SYSFILE_CREATE ? SYSFILE_INVALID : SysDefaultFileOps().pfnOpen(path, mode);
    };
    static SSysFileOps diskFull = SysDefaultFileOps();
    diskFull.pfnWrite = [](SYSFILE, const void*, size_t) -> int64_t {
        errno = ENOSPC;
        return -1;
    };
    static SSysFileOps noRename = SysDefaultFileOps();
    noRename.pfnRename = [](const char*, const char*) { return false; };
    struct Case
    {
        const char* what;
        const SSysFileOps* ops;
    };
    const Case cases[] = {
        {"cannot create", &noCreate}, {"disk full", &diskFull}, {"cannot rename", &noRename}};
    SysSetSleepHook([](DWORD) {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayAndLeave();
        EndGame();
        ASSERT_TRUE(IsFinishedSave(FilePath("gamestate.ino").c_str()));
        NewGame();
        ASSERT_TRUE(FireAndWait());
        SysSetFileOps(c.ops);
        testing::internal::CaptureStderr();
        EndGame();
        std::string err = testing::internal::GetCapturedStderr();
        SysSetFileOps(nullptr);
        EXPECT_FALSE(FileExists("gamestate.ino"));
        for (const std::string& name : TestFolderNames(m_Dir.Path()))
            EXPECT_FALSE(name.ends_with(".tmp")) << name;
        EXPECT_NE(err.find("could not save " + m_Dir.Path("gamestate.ino").string() + ": "),
                  std::string::npos)
            << err;
    }
    SysSetSleepHook(nullptr);
}

// A saved game that is a link stays one: the game is saved into the file it points to, and a game over
// removes that file alone.
TEST_F(GameWndSaveTest, SavedGameThatIsALinkStaysALink)
{
    std::filesystem::create_directories(m_Dir.Path("kept"));
    std::filesystem::create_symlink("kept/game.ino", m_Dir.Path("gamestate.ino"));
    PlayAndLeave();
    EndGame();
    EXPECT_TRUE(std::filesystem::is_symlink(m_Dir.Path("gamestate.ino")));
    EXPECT_TRUE(IsFinishedSave(m_Dir.WidePath("kept/game.ino").c_str()));
    NewGame();
    Game().SetGameOver();
    EndGame();
    EXPECT_TRUE(std::filesystem::is_symlink(m_Dir.Path("gamestate.ino")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("kept/game.ino")));
}

// A link at the saved game's name that leads nowhere a file can be made (round in a circle, into a
// folder that is not there) offers no game at the start; the game left is saved all the same: the link
// is put aside as a link, told, and the game comes back.
TEST_F(GameWndSaveTest, SavedGameLinkThatLeadsNowhereIsPutAsideAndTheGameSaved)
{
    const std::filesystem::path saved = m_Dir.Path("gamestate.ino");
    const std::string aside = saved.string() + ".unreadable";
    for (const char* to : {"gamestate.ino", "missing/game.ino"})
    {
        SCOPED_TRACE(to);
        std::filesystem::create_symlink(to, saved);
        CIniStore store;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSavedGame(FilePath("gamestate.ino").c_str(), &store), SAVED_GAME_NONE);
        PlayAndLeave();
        const int32_t score = Game().GetScore();
        EndGame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  saved.string() + " is in the way (it is a link that leads nowhere); it is kept as " +
                      aside + "\n");
        EXPECT_EQ(std::filesystem::read_symlink(aside), to);
        EXPECT_EQ(std::filesystem::symlink_status(saved).type(), std::filesystem::file_type::regular);
        ContinueAndEnd(score);
        std::filesystem::remove(aside);
    }
}

// Anything at the saved game's name that is no regular file (a folder, a pipe, a socket, a device), or
// a link that leads to one, is never opened: the start tells it and puts it aside as a damaged saved
// game is (the link as a link, what it points to untouched), and so does a save that meets one put
// there while the game ran. The game left is saved anew and comes back.
TEST_F(GameWndSaveTest, WhatIsInTheWayOfTheSavedGameIsPutAsideAndTheGameSaved)
{
    const std::filesystem::path saved = m_Dir.Path("gamestate.ino");
    const std::string aside = saved.string() + ".unreadable";
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            for (bool atStart : {true, false})
            {
                SCOPED_TRACE(std::string(viaLink ? "a link to " : "") + kind.what +
                             (atStart ? " at the start" : " at the save"));
                std::optional<CPlantedAtName> planted;
                if (atStart)
                    planted.emplace(kind, viaLink, saved, m_Dir.Path("elsewhere"));
                std::string err;
                if (atStart)
                {
                    // The start looks for a game to offer.
                    testing::internal::CaptureStderr();
                    CIniStore store;
                    EXPECT_EQ(LoadSavedGame(FilePath("gamestate.ino").c_str(), &store), SAVED_GAME_PUT_ASIDE);
                    err = testing::internal::GetCapturedStderr();
                    PlayAndLeave();
                }
                else
                {
                    PlayAndLeave();
                    planted.emplace(kind, viaLink, saved, m_Dir.Path("elsewhere"));
                }
                const int32_t score = Game().GetScore();
                testing::internal::CaptureStderr();
                EndGame();
                err += testing::internal::GetCapturedStderr();

                EXPECT_EQ(
                    err.find("saved game " + saved.string() + " cannot be read: " + kind.notRegular + "\n"),
                    0u)
                    << err;
                planted->ExpectPutAside(aside, err);
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
                EXPECT_EQ(std::filesystem::symlink_status(saved).type(), std::filesystem::file_type::regular);
                ContinueAndEnd(score);

                planted.reset();
                std::filesystem::remove_all(aside);
                std::filesystem::remove_all(m_Dir.Path("elsewhere"));
                std::filesystem::remove(m_Dir.Path("PlugInData.ino"));
                EXPECT_EQ(TestFolderNames(m_Dir.Path()), std::vector<std::string>{});
            }
        }
    }
}

// A folder, a pipe, a socket or a device at the saved game's temporary name is put aside untouched as
// "gamestate.ino.tmp.unreadable" and told: the game is saved all the same and comes back.
TEST_F(GameWndSaveTest, WhatIsNoFileAtTheTemporaryIsPutAsideAndTheGameSaved)
{
    CHangWatchdog watchdog("saving a game with a pipe at its temporary's name");
    const std::filesystem::path temporary = m_Dir.Path("gamestate.ino.tmp");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        PlayAndLeave();
        const int32_t score = Game().GetScore();
        PlantThing(kind, temporary);
        const std::string before = ThingStamp(temporary);
        testing::internal::CaptureStderr();
        EndGame();
        const std::string err = testing::internal::GetCapturedStderr();
        ExpectPutAside(temporary, m_Dir.Path("gamestate.ino.tmp.unreadable"), before, kind, err);
        EXPECT_EQ(err.find("could not"), std::string::npos) << err;
        ContinueAndEnd(score);
        EXPECT_EQ(TestFolderNames(m_Dir.Path()),
                  (std::vector<std::string>{"PlugInData.ino", "gamestate.ino.tmp.unreadable"}));
        std::filesystem::remove_all(m_Dir.Path("gamestate.ino.tmp.unreadable"));
    }
}

namespace
{
// How reaching the saved game fails while a CSaveFaults lives.
enum class ESaveFault
{
    UNOPENABLE, // opening it for reading fails as for a file the account cannot read
    NO_RENAME,  // no file can be renamed
};

class CSaveFaults
{
public:
    explicit CSaveFaults(ESaveFault fault)
    {
        Current() = fault;
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnOpen = [](const char* path, int mode) -> SYSFILE {
            if (Current() == ESaveFault::UNOPENABLE && mode == SYSFILE_READ &&
                std::string(path).ends_with("/gamestate.ino"))
            {
                errno = EACCES;
                return SYSFILE_INVALID;
            }
            return SysDefaultFileOps().pfnOpen(path, mode);
        };
        m_Ops.pfnRename = [](const char* from, const char* to) {
            return Current() != ESaveFault::NO_RENAME && SysDefaultFileOps().pfnRename(from, to);
        };
        SysSetFileOps(&m_Ops);
    }
    ~CSaveFaults() { SysSetFileOps(nullptr); }
    CSaveFaults(const CSaveFaults&) = delete;
    CSaveFaults& operator=(const CSaveFaults&) = delete;

private:
    SSysFileOps m_Ops;
    static ESaveFault& Current()
    {
        static ESaveFault fault = ESaveFault::UNOPENABLE;
        return fault;
    }
};

// What happens to the saved game that is there.
enum class EFate
{
    CONTINUED,  // a game window restores it, and is left
    SAVED_OVER, // a new game is left
    GAME_OVER,  // a new game ends
};
} // namespace

// A saved game that cannot be read is told and kept as gamestate.ino.unreadable before anything replaces
// or removes it. One that loads whole but does not fit (its sections, its layout, its field or crossbow)
// is found out only when it is continued; a new game saved over it, or ending, is the player's choice.
TEST_F(GameWndSaveTest, DamagedSavedGameIsToldAndKeptAside)
{
    PlayAndLeave();
    EndGame();
    const std::vector<BYTE> good = ReadTestFile(m_Dir.Path("gamestate.ino"));
    const std::string saved = SavedText();
    ASSERT_FALSE(saved.empty());
    auto compiled = [&](const std::string& text) {
        WriteSaved(text);
        return ReadTestFile(m_Dir.Path("gamestate.ino"));
    };
    std::vector<BYTE> flipped = good;
    flipped[INI_HEADER_SIZE + 5] ^= 0x40;
    const std::string text = "not a saved game";
    struct SCase
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool unopenable;
        std::string reason;
        bool loadsWhole; // told only when continued
    };
    const SCase cases[] = {
        {"a checksum that does not match", flipped, false, "its checksum does not match", false},
        {"an empty file", {}, false, "it is empty, too large or cannot be read whole", false},
        {"no settings file", std::vector<BYTE>(text.begin(), text.end()), false,
         "it is no finished saved game", false},
        {"no finalize", compiled(Without(saved, "[finalize]\nsaved_ok=1")), false,
         "it is no finished saved game", false},
        {"cannot be opened", good, true, "Permission denied", false},
        {"no maingame", compiled(Replaced(saved, "[maingame]", "[othergame]")), false, "it holds no game",
         true},
        {"another layout's game mode", compiled(Replaced(saved, "gamemode=test", "gamemode=other")), false,
         "it was saved with another layout", true},
        {"a missing cell", compiled(Replaced(saved, "[2 3]", "[2 x]")), false,
         "its field or crossbow does not load", true},
        {"no crossbow", compiled(Replaced(saved, "[bubble_gun]", "[bubble_gum]")), false,
         "its field or crossbow does not load", true},
    };
    const std::string path = m_Dir.Path("gamestate.ino").string();
    for (const SCase& c : cases)
    {
        for (EFate fate : {EFate::CONTINUED, EFate::SAVED_OVER, EFate::GAME_OVER})
        {
            SCOPED_TRACE(std::string(c.what) + ", fate " + std::to_string((int)fate));
            for (const std::string& name : TestFolderNames(m_Dir.Path()))
                std::filesystem::remove(m_Dir.Path(name.c_str()));
            WriteTestFile(m_Dir.Path("gamestate.ino"), c.bytes);
            std::string err;
            {
                std::optional<CSaveFaults> unreadable;
                if (c.unopenable)
                    unreadable.emplace(ESaveFault::UNOPENABLE);
                testing::internal::CaptureStderr();
                NewGame([&](CGameWnd& game) {
                    game.LoadSettings("test_lvl");
                    if (fate == EFate::CONTINUED)
                        game.SetState(GWS_RESTORE);
                });
                EXPECT_EQ(Game().GetGameType(), GAME_CLASSIC);
                EXPECT_EQ(Game().m_Field.m_nTotalBubbleCount, 21);
                Game().SetGameOver(fate == EFate::GAME_OVER);
                EndGame();
                err = testing::internal::GetCapturedStderr();
            }
            const bool told = fate == EFate::CONTINUED || !c.loadsWhole;
            if (told)
            {
                EXPECT_EQ(err, "saved game " + path + " cannot be read: " + c.reason + "\nsaved game " +
                                   path + " could not be read; it is kept as " + path + ".unreadable\n");
                EXPECT_EQ(ReadTestFile(m_Dir.Path("gamestate.ino.unreadable")), c.bytes);
            }
            else
            {
                EXPECT_EQ(err, "");
                EXPECT_FALSE(FileExists("gamestate.ino.unreadable"));
            }
            // The new game is saved as ever, or leaves none when it is over.
            EXPECT_EQ(IsFinishedSave(FilePath("gamestate.ino").c_str()), fate != EFate::GAME_OVER);
        }
    }
}

// A missing saved game is no damage: nothing is said or kept, whatever happens.
TEST_F(GameWndSaveTest, MissingSavedGameIsSilent)
{
    for (EFate fate : {EFate::CONTINUED, EFate::SAVED_OVER, EFate::GAME_OVER})
    {
        SCOPED_TRACE((int)fate);
        std::filesystem::remove(m_Dir.Path("gamestate.ino"));
        CIniStore store;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSavedGame(FilePath("gamestate.ino").c_str(), &store), SAVED_GAME_NONE);
        NewGame([&](CGameWnd& game) {
            game.LoadSettings("test_lvl");
            if (fate == EFate::CONTINUED)
                game.SetState(GWS_RESTORE);
        });
        EXPECT_EQ(Game().GetState(), GWS_PLAYING);
        Game().SetGameOver(fate == EFate::GAME_OVER);
        EndGame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(FileExists("gamestate.ino"), fate != EFate::GAME_OVER);
        EXPECT_FALSE(FileExists("gamestate.ino.unreadable"));
    }
}

// A saved game that cannot be continued nor put aside stays as it was: the game left meanwhile is not
// saved over it.
TEST_F(GameWndSaveTest, DamagedSavedGameThatCannotBePutAsideIsNotWrittenOver)
{
    PlayAndLeave();
    EndGame();
    WriteSaved(Replaced(SavedText(), "[bubble_gun]", "[bubble_gum]"));
    const std::vector<BYTE> damaged = ReadTestFile(m_Dir.Path("gamestate.ino"));
    std::string err;
    {
        CSaveFaults noRename(ESaveFault::NO_RENAME);
        testing::internal::CaptureStderr();
        NewGame([](CGameWnd& game) { game.SetState(GWS_RESTORE); });
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(err.find("saved game " + m_Dir.Path("gamestate.ino").string() +
                       " could not be read and cannot be put aside ("),
              std::string::npos)
        << err;
    testing::internal::CaptureStderr();
    EndGame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadTestFile(m_Dir.Path("gamestate.ino")), damaged);
    for (const std::string& name : TestFolderNames(m_Dir.Path()))
        EXPECT_FALSE(name.ends_with(".unreadable") || name.ends_with(".tmp")) << name;
}

// A saved game whose field cannot be set up because the layout's pictures do not load (the store it
// names holds a bubble whose picture no archive delivers) is not at fault: it is told and left as it is,
// and the new game played in its place is not saved over it.
TEST_F(GameWndSaveTest, SavedGameWhosePicturesDoNotLoadIsLeftAsItIs)
{
    OverrideFirst("GhostStore", "bubCount=1\n1=ghost\n");
    OverrideFirst("ghost", "res_type=bubble\nbub_type=0\nbub_state=0\nindex=1\nBubOnField=ghost_spr\n");
    OverrideFirst("ghost_spr", "SpriteEbm=2999\n");
    PlayAndLeave();
    EndGame();
    WriteSaved(Replaced(SavedText(), "bubblestore=BubblesStdStore", "bubblestore=GhostStore"));
    const std::vector<BYTE> saved = ReadTestFile(m_Dir.Path("gamestate.ino"));
    testing::internal::CaptureStderr();
    NewGame([](CGameWnd& game) {
        game.LoadSettings("test_lvl");
        game.SetState(GWS_RESTORE);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "saved game " + m_Dir.Path("gamestate.ino").string() +
                  " cannot be continued now: its field or crossbow cannot be set up; it is left as it is\n");
    EXPECT_EQ(Game().GetGameType(), GAME_CLASSIC);
    testing::internal::CaptureStderr();
    EndGame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadTestFile(m_Dir.Path("gamestate.ino")), saved);
    EXPECT_FALSE(FileExists("gamestate.ino.unreadable"));
}
