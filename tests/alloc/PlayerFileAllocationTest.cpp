// The player's files read with each allocation of the read that can give null failing in turn (on this
// thread: the nothrow forms give null, as malloc does when memory runs out; the others never reach a
// load in the game, whose new handler gets memory back or ends the process): a failed allocation is never
// taken for damage. The file is never put aside, a read that failed writes nothing over it, and read
// again with memory to spare it holds what it held.
#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"
#include "game/CGameWnd.h"
#include "platform/system/SysFile.h"
#include "screens/CHighScoreTable.h"
#include "screens/CScoreFile.h"
#include "screens/CScreenManager.h"
#include "tests/alloc/CWatchedRun.h"
#include "tests/alloc/FailingAllocation.h"
#include "tests/alloc/PutAside.h"
#include "tests/support/CDefaultContent.h"
#include "tests/support/CMemoryBackBuffer.h"
#include "tests/support/CRecordingWindow.h"
#include "tests/support/CWindowTreeReset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// The default content of the VGA build under a recording root, with the program folder in a temporary
// folder.
class PlayerFileAllocation : public testing::Test
{
protected:
    PlayerFileAllocation()
    {
        RECT rc = m_Screen.Rect();
        m_Root.Create(1, &rc, nullptr, WND_TOPMOST_FIRST);
        g_strProgramDir = (m_Dir.Path().u16string() + u"/").c_str();
    }
    ~PlayerFileAllocation() override
    {
        DisarmFailingAllocation();
        g_strProgramDir.Empty();
    }

    std::u16string FilePath(const char* name) const { return m_Dir.WidePath(name); }
    // A classic game in a window of its own, at this score (saved as the window goes).
    void Play(CGameWnd& game, int32_t score)
    {
        game.LoadSettings("medium_lvl");
        game.SetGameType(GAME_CLASSIC);
        game.SetState(GWS_NEW_CLASSIC);
        RECT rc = m_Screen.Rect();
        game.Create(IDW_GAME, &rc, &m_Root, WND_TOPMOST_FIRST);
        game.m_Gun.SetScore(score);
    }
    // The saved game's score, or -1 when there is none that can be continued; nothing is written.
    static int32_t SavedScore()
    {
        CGameWnd game;
        const int32_t score = game.RestoreGameState() == S_OK ? game.GetScore() : -1;
        game.m_bOldSaveStays = TRUE;
        return score;
    }
    // Anna's 900 and Boris's 700 in the classic table and in HighScores.sco.
    static void ScoreTwoPlayers()
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        table.Load();
        table.AddScore(CWString(u"Anna"), 900);
        table.AddScore(CWString(u"Boris"), 700);
    }

    CTestDir m_Dir;
    CWindowTreeReset m_Tree;
    CDefaultContent m_Content{"fizzlo"};
    CMemoryBackBuffer m_Screen{480, 640};
    CRecordingWindow m_Root;
};

// Opens for reading of the file whose name ends with this fail as when the system has no memory for
// them (ENOMEM); the others go through.
const char* g_pszOpenFails = "";
SYSFILE OpenWithoutMemory(const char* path, int mode)
{
    if (mode == SYSFILE_READ && std::string_view(path).ends_with(g_pszOpenFails))
    {
        errno = ENOMEM;
        return SYSFILE_INVALID;
    }
    return SysDefaultFileOps().pfnOpen(path, mode);
}

// Runs the read with the nth allocation of this thread that can give null failing (0: none, only
// counted): its result; the allocations counted in *counted.
template <class F>
HRESULT ReadFailing(long n, F&& body, long* counted = nullptr)
{
    ArmFailingNullHere(n);
    const HRESULT result = body();
    if (counted)
        *counted = CountedAllocations();
    DisarmFailingAllocation();
    return result;
}
} // namespace

// A saved game continued: a restore that fails for lack of memory says so (E_OUTOFMEMORY), the saved game
// stays byte for byte when the window goes, and it is still offered.
TEST_F(PlayerFileAllocation, ContinuingASavedGameNeverPutsItAside)
{
    const std::u16string path = FilePath("gamestate.ino");
    {
        CGameWnd game;
        game.LoadSettings("medium_lvl");
        game.SetGameType(GAME_CLASSIC);
        game.SetState(GWS_NEW_CLASSIC);
        RECT rc = m_Screen.Rect();
        game.Create(IDW_GAME, &rc, &m_Root, WND_TOPMOST_FIRST);
        game.m_Gun.AddScore(120);
    }
    const std::vector<BYTE> good = ReadTestFile(m_Dir.Path("gamestate.ino"));
    ASSERT_TRUE(IsFinishedSave(path.c_str()));

    long count = 0;
    {
        CGameWnd game;
        ASSERT_EQ(ReadFailing(
                      0, [&] { return game.RestoreGameState(); }, &count),
                  S_OK);
        EXPECT_EQ(game.GetScore(), 120);
    }
    ASSERT_GT(count, 10);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        WriteTestFile(m_Dir.Path("gamestate.ino"), good);
        HRESULT restored = S_OK;
        {
            CGameWnd game;
            restored = ReadFailing(n, [&] { return game.RestoreGameState(); });
            EXPECT_TRUE(restored == S_OK || restored == E_OUTOFMEMORY) << restored;
        }
        EXPECT_EQ(PutAside(m_Dir.Path()), std::vector<std::string>());
        // A restore that failed leaves the file as it was; one that got through saves the same game.
        if (restored != S_OK)
        {
            EXPECT_EQ(ReadTestFile(m_Dir.Path("gamestate.ino")), good);
        }
        CIniStore store;
        EXPECT_EQ(LoadSavedGame(path.c_str(), &store), SAVED_GAME_FINISHED);
    }
}

// A game left while a saved game is there: with an allocation of the save failing, the old saved game is
// never taken for damage. It is replaced by the new game, or stays when the new one could not be made,
// or goes with a save that failed (which leaves no older game to be offered), but it is never put aside.
// A new game that is not saved ends the run as running out of memory does.
TEST_F(PlayerFileAllocation, SavingOverASavedGameNeverPutsItAside)
{
    const std::u16string path = FilePath("gamestate.ino");
    {
        CGameWnd old;
        Play(old, 120);
    }
    const std::vector<BYTE> good = ReadTestFile(m_Dir.Path("gamestate.ino"));
    ASSERT_EQ(SavedScore(), 120);

    long count = 0;
    {
        CGameWnd game;
        Play(game, 450);
        ReadFailing(
            0, [&] { return game.SaveGameState(); }, &count);
        game.SetGameOver(); // nothing more of it
        WriteTestFile(m_Dir.Path("gamestate.ino"), good);
    }
    ASSERT_GT(count, 10);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        WriteTestFile(m_Dir.Path("gamestate.ino"), good);
        {
            CWatchedRun run;
            CGameWnd game;
            Play(game, 450);
            ReadFailing(n, [&] { return game.SaveGameState(); });
            EXPECT_EQ(PutAside(m_Dir.Path()), std::vector<std::string>());
            const bool there = std::filesystem::exists(m_Dir.Path("gamestate.ino"));
            const bool old = there && ReadTestFile(m_Dir.Path("gamestate.ino")) == good;
            EXPECT_TRUE(!there || old || SavedScore() == 450);
            EXPECT_TRUE(run.RanOutOfMemory() || (there && !old));
            // The window goes without saving again.
            game.SetGameOver();
            game.m_bOldSaveStays = TRUE;
        }
    }
}

// A high-score table read at the start: one that could not be read for lack of memory is neither put
// aside nor written over, not even by a new score; read again, it holds its entries.
TEST_F(PlayerFileAllocation, ReadingAHighScoreTableNeverPutsItAside)
{
    ScoreTwoPlayers();
    const std::vector<BYTE> good = ReadTestFile(m_Dir.Path("hscores_classic.ino"));
    const std::vector<BYTE> score = ReadTestFile(m_Dir.Path("HighScores.sco"));

    auto names = [](CHighScoreTable& table) {
        std::vector<std::u16string> out;
        for (const CHighScoreEntry& entry : *table.GetEntries())
            out.push_back(entry.m_strName.GetString());
        return out;
    };
    const std::vector<std::u16string> entries = {u"Anna", u"Boris"};
    long count = 0;
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        ReadFailing(
            0, [&] { return (HRESULT)table.Load(); }, &count);
        ASSERT_EQ(names(table), entries);
    }
    ASSERT_GT(count, 4);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        WriteTestFile(m_Dir.Path("hscores_classic.ino"), good);
        WriteTestFile(m_Dir.Path("HighScores.sco"), score);
        bool whole = false;
        {
            CHighScoreTable table;
            table.Init("hscores_classic");
            ReadFailing(n, [&] { return (HRESULT)table.Load(); });
            whole = names(table) == entries;
            // A new score: a table read whole takes it, one that was not does not write its file.
            table.AddScore(CWString(u"Clara"), 800);
        }
        EXPECT_EQ(PutAside(m_Dir.Path()), std::vector<std::string>());
        if (!whole)
        {
            EXPECT_EQ(ReadTestFile(m_Dir.Path("hscores_classic.ino")), good);
        }
        CHighScoreTable again;
        again.Init("hscores_classic");
        again.Load();
        const std::vector<std::u16string> taken = {u"Anna", u"Clara", u"Boris"};
        EXPECT_EQ(names(again), whole ? taken : entries);
    }
}

// HighScores.sco read at a new score: one that could not be read for lack of memory is neither put aside
// nor to be written over; one that may be was read whole, its entries and its signature.
TEST_F(PlayerFileAllocation, ReadingTheScoreFileNeverPutsItAside)
{
    ScoreTwoPlayers();
    const std::vector<BYTE> good = ReadTestFile(m_Dir.Path("HighScores.sco"));
    const std::u16string folder = g_strProgramDir.GetString();
    auto entries = [&](CScoreFile& file) {
        std::vector<std::u16string> out;
        for (const CScoreFileEntry* entry : file.m_Entries)
            out.push_back(entry->m_strName.GetString());
        return out;
    };
    long count = 0;
    {
        CScoreFile file(CHighScoreTable::GetDefaultMaxEntries(), CHighScoreTable::GetScoreSalt().GetString());
        ASSERT_EQ(ReadFailing(
                      0, [&] { return (HRESULT)file.Load(folder.c_str()); }, &count),
                  SCORE_FILE_OK);
        ASSERT_EQ(entries(file), (std::vector<std::u16string>{u"Anna", u"Boris"}));
        ASSERT_TRUE(file.m_bSigned);
    }
    ASSERT_GT(count, 4);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        WriteTestFile(m_Dir.Path("HighScores.sco"), good);
        CScoreFile file(CHighScoreTable::GetDefaultMaxEntries(), CHighScoreTable::GetScoreSalt().GetString());
        const HRESULT loaded = ReadFailing(n, [&] { return (HRESULT)file.Load(folder.c_str()); });
        // The table's step after the read: a file kept in place is not to be written over; one that may
        // be was read whole, its signature too.
        if (file.PutAsideUnreadable(folder.c_str(), loaded, 0))
        {
            EXPECT_EQ(loaded, SCORE_FILE_OK);
            EXPECT_EQ(entries(file), (std::vector<std::u16string>{u"Anna", u"Boris"}));
            EXPECT_TRUE(file.m_bSigned);
        }
        else
        {
            EXPECT_EQ(loaded, SCORE_FILE_NO_MEMORY);
        }
        EXPECT_EQ(PutAside(m_Dir.Path()), std::vector<std::string>());
        EXPECT_EQ(ReadTestFile(m_Dir.Path("HighScores.sco")), good);
    }
}

// A player's file whose open fails because the system has no memory for it (ENOMEM) is no damage,
// wherever it is read: the saved game at the start, continued or before a new game replaces it, a
// high-score table at the start and at a new score, and HighScores.sco at a new score. Nothing is put aside,
// the file is not written over (a saved game read before a new game's save is replaced by that game), and the
// run ends as running out of memory does.
TEST_F(PlayerFileAllocation, AnOpenWithoutMemoryIsNoDamage)
{
    {
        CGameWnd old;
        Play(old, 120);
    }
    ScoreTwoPlayers();
    std::map<std::string, std::vector<BYTE>> good;
    for (const char* name : {"gamestate.ino", "hscores_classic.ino", "HighScores.sco"})
        good[name] = ReadTestFile(m_Dir.Path(name));
    auto addScore = [] {
        CHighScoreTable table;
        table.Init("hscores_classic");
        table.Load();
        table.AddScore(CWString(u"Clara"), 800);
    };
    const struct
    {
        const char* what;
        const char* file; // whose open fails
        std::function<void()> read;
        bool replaced; // by a new game
    } cases[] = {
        {"the saved game at the start", "gamestate.ino",
         [] {
             CScreenManager screens;
             EXPECT_FALSE(screens.HasFinishedSave());
         },
         false},
        {"the saved game continued", "gamestate.ino",
         [] {
             CGameWnd game;
             EXPECT_EQ(game.RestoreGameState(), E_OUTOFMEMORY);
         },
         false},
        {"the saved game before a new game replaces it", "gamestate.ino",
         [this] {
             CGameWnd game;
             Play(game, 450);
         },
         true},
        {"a high-score table at the start", "hscores_classic.ino",
         [] {
             CHighScoreTable table;
             table.Init("hscores_classic");
             table.Load();
             EXPECT_EQ(table.GetEntries()->GetSize(), 0);
         },
         false},
        {"a high-score table at a new score", "hscores_classic.ino", addScore, false},
        {"HighScores.sco at a new score", "HighScores.sco", addScore, false},
    };
    SSysFileOps ops = SysDefaultFileOps();
    ops.pfnOpen = OpenWithoutMemory;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& [name, bytes] : good)
            WriteTestFile(m_Dir.Path(name), bytes);
        g_pszOpenFails = c.file;
        bool ranOut = false;
        {
            CWatchedRun run;
            SysSetFileOps(&ops);
            c.read();
            SysSetFileOps(nullptr);
            ranOut = run.RanOutOfMemory();
        }
        EXPECT_TRUE(ranOut);
        EXPECT_EQ(PutAside(m_Dir.Path()), std::vector<std::string>());
        if (c.replaced)
        {
            EXPECT_EQ(SavedScore(), 450);
        }
        else
        {
            EXPECT_EQ(ReadTestFile(m_Dir.Path(c.file)), good[c.file]);
        }
    }
}
