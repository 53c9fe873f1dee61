#include "screens/CHighScoreTable.h"

#include "core/settings/CIniStore.h"
#include "tests/screens/HighScoreFixture.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/PlantedThings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Rows = std::vector<std::pair<std::u16string, int32_t>>;

Rows RowsOf(CHighScoreTable& table)
{
    Rows rows;
    for (const CHighScoreEntry& e : *table.GetEntries())
        rows.emplace_back(e.m_strName.GetString(), e.m_nScore);
    return rows;
}

void Fill(CHighScoreTable* table, const Rows& rows)
{
    table->m_Entries.SetSize(0);
    for (const auto& [name, score] : rows)
    {
        CHighScoreEntry entry;
        entry.m_strName = name.c_str();
        entry.m_nScore = score;
        table->m_Entries.Add(std::move(entry));
    }
}

class HighScoreTableTest : public HighScoreTest
{
protected:
    std::filesystem::path TablePath() const { return m_Dir.Path("hscores_classic.ino"); }

    // A table file written from the text form, scrambled as the game writes it.
    void WriteTableFile(const std::string& text)
    {
        CIniStore store;
        store.SetScramble(TRUE);
        int32_t file = -1;
        std::string error;
        ASSERT_TRUE(CIniText::Compile(text, &store, &file, &error)) << error;
        ASSERT_EQ(store.Save(file, m_Dir.WidePath("hscores_classic.ino").c_str()), 1);
    }
    // The table file in the text form.
    std::string DumpTableFile()
    {
        CIniStore store;
        store.SetScramble(TRUE);
        int32_t file = -1;
        std::string error, text;
        EXPECT_TRUE(CIniText::LoadPath(&store, TablePath().string(), &file, &error)) << error;
        EXPECT_TRUE(CIniText::Dump(store, file, &text, &error)) << error;
        return text;
    }
    // A run of the game: the table read at start, the scores added, and saved as it goes. What it said
    // on stderr.
    std::string Run(const Rows& added)
    {
        testing::internal::CaptureStderr();
        {
            CHighScoreTable table;
            table.Init("hscores_classic");
            table.Load();
            for (const auto& [name, score] : added)
                table.AddScore(name.c_str(), score);
        }
        return testing::internal::GetCapturedStderr();
    }
    Rows Loaded()
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        table.Load();
        Rows rows = RowsOf(table);
        table.m_strName = u"scratch"; // its own save goes elsewhere
        return rows;
    }
};
} // namespace

TEST_F(HighScoreTableTest, AddScoreOrdersByTheExchangeSort)
{
    struct Case
    {
        Rows before;
        int32_t score;
        Rows after;
    };
    const Case cases[] = {
        // The newcomer goes after equal scores.
        {{{u"P1", 5}, {u"P2", 5}, {u"P3", 3}}, 5, {{u"P1", 5}, {u"P2", 5}, {u"N", 5}, {u"P3", 3}}},
        // Equal entries below the newcomer change places.
        {{{u"P1", 5}, {u"P2", 3}, {u"P3", 3}}, 4, {{u"P1", 5}, {u"N", 4}, {u"P3", 3}, {u"P2", 3}}},
        {{{u"P1", 3}, {u"P2", 3}, {u"P3", 3}}, 4, {{u"N", 4}, {u"P2", 3}, {u"P3", 3}, {u"P1", 3}}},
        // Full: the last one goes.
        {{{u"A", 9}, {u"B", 8}, {u"C", 7}, {u"D", 6}, {u"E", 5}},
         6,
         {{u"A", 9}, {u"B", 8}, {u"C", 7}, {u"D", 6}, {u"N", 6}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        CHighScoreTable table;
        ASSERT_EQ(table.Init("scratch"), 0);
        Fill(&table, c.before);
        EXPECT_EQ(table.AddScore(u"N", c.score), 0);
        EXPECT_EQ(RowsOf(table), c.after);
    }
}

TEST_F(HighScoreTableTest, IsHighScoreWhenTheScoreWouldEnter)
{
    const Rows full = {{u"A", 900}, {u"B", 800}, {u"C", 700}, {u"D", 600}, {u"E", 300}};
    struct Case
    {
        const char* name;
        int32_t maximum;
        Rows rows;
        int32_t score;
        bool expected;
    };
    const Case cases[] = {
        {"empty table", 5, {}, 1, true},
        {"empty table with maximum 0", 0, {}, 7, true},
        {"zero never", 5, {}, 0, false},
        {"negative never", 5, {}, -4, false},
        {"room left", 5, {{u"A", 900}}, 1, true},
        {"full, equal to the last", 5, full, 300, false},
        {"full, above the last", 5, full, 301, true},
        {"maximum 0 with an entry", 0, {{u"A", 900}}, 901, true},
        {"maximum 0 with an entry, below", 0, {{u"A", 900}}, 899, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CHighScoreTable table;
        table.Init("scratch");
        table.m_nMaxEntries = c.maximum;
        Fill(&table, c.rows);
        EXPECT_EQ(table.IsHighScore(c.score), c.expected);
    }
}

TEST_F(HighScoreTableTest, MaximumComesFromTheLayoutOrTheBuild)
{
    struct Case
    {
        const char* name;
        std::string layout;
        int32_t buildEntries;
        int32_t expected;
    };
    const Case cases[] = {
        {"layout value", "[main_wnd]\nmaxhighscores=3\n", 5, 3},
        {"section without the key", "[main_wnd]\nother=1\n", 5, 0},
        {"no section, VGA build", "[other]\nmaxhighscores=3\n", 5, 5},
        {"no section, QVGA build", "[other]\n", 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLayout(c.layout);
        SetBuildEntries(c.buildEntries);
        CHighScoreTable table;
        EXPECT_EQ(table.m_nMaxEntries, 0);
        EXPECT_EQ(table.Init("hscores_puzzle"), 0);
        EXPECT_EQ(table.m_nMaxEntries, c.expected);
        EXPECT_EQ(std::u16string(table.m_strName.GetString()), u"hscores_puzzle");
        table.m_strName = u"scratch";
    }
    g_pBuild = nullptr; // a program that sets no build keeps 5
    CHighScoreTable table;
    table.Init("scratch");
    EXPECT_EQ(table.m_nMaxEntries, 5);
}

TEST_F(HighScoreTableTest, TableFileRoundTripsScrambled)
{
    const Rows rows = {{u"Anna", 900}, {u"\u0416\u0435\u043D\u044F", 800}, {u"x|y", 7}};
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        Fill(&table, rows);
    } // the destructor saves
    EXPECT_EQ(Loaded(), rows);

    // Scrambled on disk: neither the header's magic nor the keys show.
    std::vector<BYTE> raw = ReadTestFile(TablePath());
    ASSERT_GE(raw.size(), 4u);
    EXPECT_FALSE(raw[2] == 0x2A && raw[3] == 0x10);
    EXPECT_EQ(std::string(raw.begin(), raw.end()).find("player_name"), std::string::npos);
    EXPECT_EQ(DumpTableFile(), "[highscores]\ntotal_scores=3\n"
                               "[0]\nplayer_name=Anna\nplayer_score=900\n"
                               "[1]\nplayer_name=\u0416\u0435\u043D\u044F\nplayer_score=800\n"
                               "[2]\nplayer_name=x|y\nplayer_score=7\n");

    {
        CHighScoreTable empty;
        empty.Init("hscores_classic");
    }
    EXPECT_EQ(DumpTableFile(), "[highscores]\ntotal_scores=0\n");
    EXPECT_EQ(Loaded(), Rows{});
}

TEST_F(HighScoreTableTest, LoadReadsWhatTheFileHolds)
{
    struct Case
    {
        const char* name;
        std::string text;
        Rows expected;
    };
    const Case cases[] = {
        {"more entries than the maximum, unsorted",
         "[highscores]\ntotal_scores=6\n[0]\nplayer_name=A\nplayer_score=1\n[1]\nplayer_name=B\nplayer_score="
         "2\n"
         "[2]\nplayer_name=C\nplayer_score=3\n[3]\nplayer_name=D\nplayer_score=4\n"
         "[4]\nplayer_name=E\nplayer_score=5\n[5]\nplayer_name=F\nplayer_score=6\n",
         {{u"A", 1}, {u"B", 2}, {u"C", 3}, {u"D", 4}, {u"E", 5}, {u"F", 6}}},
        {"count 0", "[highscores]\ntotal_scores=0\n[0]\nplayer_name=A\nplayer_score=1\n", {}},
        {"negative count", "[highscores]\ntotal_scores=-3\n[0]\nplayer_name=A\nplayer_score=1\n", {}},
        {"no highscores section", "[0]\nplayer_name=A\nplayer_score=1\n", {}},
        {"sections beyond the count",
         "[highscores]\ntotal_scores=1\n[0]\nplayer_name=A\nplayer_score=1\n"
         "[1]\nplayer_name=B\nplayer_score=2\n",
         {{u"A", 1}}},
        // Missing entry sections are skipped, however large the count.
        {"missing entry section",
         "[highscores]\ntotal_scores=3\n[2]\nplayer_name=C\nplayer_score=3\n"
         "[0]\nplayer_name=A\nplayer_score=1\n",
         {{u"A", 1}, {u"C", 3}}},
        {"huge count",
         "[highscores]\ntotal_scores=2147483647\n[1]\nplayer_name=B\nplayer_score=2\n",
         {{u"B", 2}}},
        {"names that are not entry numbers",
         "[highscores]\ntotal_scores=20\n[01]\nplayer_name=X\n[+1]\n"
         "player_name=Y\n[1 ]\nplayer_name=Z\n[10]\nplayer_name=J\n",
         {{u"J", 0}}},
        {"first section of a number wins",
         "[highscores]\ntotal_scores=1\n[0]\nplayer_name=A\n"
         "[0]\nplayer_name=B\n",
         {{u"A", 0}}},
        {"missing keys", "[highscores]\ntotal_scores=1\n[0]\n", {{u"", 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteTableFile(c.text);
        EXPECT_EQ(Loaded(), c.expected);
    }

    // A file that is not a scrambled settings file loads as an empty table.
    WriteTestFile(TablePath(), std::string("[highscores]\ntotal_scores=1\n"));
    EXPECT_EQ(Loaded(), Rows{});
    std::filesystem::remove(TablePath());
    EXPECT_EQ(Loaded(), Rows{});
}

TEST_F(HighScoreTableTest, NextScoreTrimsALongTableFile)
{
    WriteTableFile("[highscores]\ntotal_scores=7\n"
                   "[0]\nplayer_name=A\nplayer_score=70\n[1]\nplayer_name=B\nplayer_score=60\n"
                   "[2]\nplayer_name=C\nplayer_score=50\n[3]\nplayer_name=D\nplayer_score=40\n"
                   "[4]\nplayer_name=E\nplayer_score=30\n[5]\nplayer_name=F\nplayer_score=20\n"
                   "[6]\nplayer_name=G\nplayer_score=10\n");
    CHighScoreTable table;
    table.Init("hscores_classic");
    table.Load();
    ASSERT_EQ(table.GetEntries()->GetSize(), 7);
    EXPECT_TRUE(table.IsHighScore(11));
    table.AddScore(u"N", 45);
    EXPECT_EQ(RowsOf(table), (Rows{{u"A", 70}, {u"B", 60}, {u"C", 50}, {u"N", 45}, {u"D", 40}}));
}

TEST_F(HighScoreTableTest, MaximumZeroOrBelowKeepsTheTableEmptyButTheScoreFileGetsTheEntry)
{
    for (const char* layout : {"[main_wnd]\nscore_salt=s\n", "[main_wnd]\nmaxhighscores=-2\nscore_salt=s\n"})
    {
        SCOPED_TRACE(layout);
        std::filesystem::remove(ScoreFilePath());
        SetLayout(layout);
        CHighScoreTable table;
        table.Init("scratch");
        Fill(&table, {{u"A", 5}, {u"B", 4}});
        ASSERT_TRUE(table.IsHighScore(30));
        table.AddScore(u"N", 30);
        EXPECT_EQ(RowsOf(table), Rows{});
        const std::string lines = "1002|1|Velko Fizzlo\nN|30|\n";
        EXPECT_EQ(ReadScoreFile().substr(0, lines.size()), lines);
    }
}

TEST_F(HighScoreTableTest, ScoreFileFollowsTheBuildsLength)
{
    SetBuildEntries(4);
    for (int32_t score = 1; score <= 6; ++score)
    {
        CHighScoreTable table;
        table.Init("scratch");
        table.AddScore(u"P", score * 100);
    }
    std::string text = ReadScoreFile();
    EXPECT_EQ(text.substr(0, text.rfind('\n') + 1), "1002|1|Velko Fizzlo\nP|600|\nP|500|\nP|400|\nP|300|\n");
}

TEST_F(HighScoreTableTest, FailedSaveKeepsTheOldTableFile)
{
    const Rows old = {{u"Old", 100}};
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        Fill(&table, old);
    }
    for (SFileFaults faults :
         {SFileFaults{.create = true}, SFileFaults{.write = true}, SFileFaults{.rename = true}})
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        table.Load();
        Fill(&table, {{u"New", 200}, {u"Other", 150}});
        CFileFaults scope(faults);
        EXPECT_EQ(table.Save(), 0);
        table.m_strName = u"scratch";
    }
    EXPECT_EQ(Loaded(), old);
}

// A score is in the table's file as soon as it is added, not only when the table goes.
TEST_F(HighScoreTableTest, AddScoreSavesTheTableAtOnce)
{
    CHighScoreTable table;
    table.Init("hscores_classic");
    table.Load();
    table.AddScore(u"Anna", 300);
    EXPECT_EQ(Loaded(), (Rows{{u"Anna", 300}}));
    table.AddScore(u"Bo", 500);
    EXPECT_EQ(Loaded(), (Rows{{u"Bo", 500}, {u"Anna", 300}}));
}

// Names written before, with '?' for a letter the code page lacked or with a byte of no character, load
// as they were and are written back byte for byte, in the table file and in HighScores.sco.
TEST_F(HighScoreTableTest, NamesWrittenBeforeKeepTheirBytes)
{
    WriteTableFile(
        "[highscores]\ntotal_scores=3\n[0]\nplayer_name=Zo?\nplayer_score=900\n"
        "[1]\nplayer_name=\u0098\u0416\nplayer_score=800\n[2]\nplayer_name=a\u00b5\nplayer_score=700\n");
    const std::string oldLines = "1002|1|Velko Fizzlo\nZo?|900|\n\x98\xC6|800|\na\xB5|700|\n";
    WriteTestFile(ScoreFilePath(), oldLines);
    const Rows old = {{u"Zo?", 900}, {u"\u0098\u0416", 800}, {u"a\u00b5", 700}};
    EXPECT_EQ(Loaded(), old);
    Run({{u"Ann", 600}});
    Rows now = old;
    now.emplace_back(u"Ann", 600);
    EXPECT_EQ(Loaded(), now);
    EXPECT_EQ(DumpTableFile(), "[highscores]\ntotal_scores=4\n[0]\nplayer_name=Zo?\nplayer_score=900\n"
                               "[1]\nplayer_name=\u0098\u0416\nplayer_score=800\n"
                               "[2]\nplayer_name=a\u00b5\nplayer_score=700\n"
                               "[3]\nplayer_name=Ann\nplayer_score=600\n");
    EXPECT_EQ(ReadScoreFile(), oldLines + "Ann|600|\n") << "unsigned before, unsigned still";
}

namespace
{
// Kinds of damage to a table file, each made from the bytes of a good one.
struct SDamage
{
    const char* what;
    std::vector<BYTE> (*damage)(std::vector<BYTE> bytes);
    bool unopenable; // the file is there but opening it for reading fails
};

std::vector<BYTE> Truncated(std::vector<BYTE> bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<BYTE> FlippedByte(std::vector<BYTE> bytes)
{
    bytes[bytes.size() * 2 / 3] ^= 0x04;
    return bytes;
}

std::vector<BYTE> RandomBytes(std::vector<BYTE> bytes)
{
    return TestBytes(7, bytes.size());
}

std::vector<BYTE> Emptied(std::vector<BYTE>)
{
    return {};
}

std::vector<BYTE> Unchanged(std::vector<BYTE> bytes)
{
    return bytes;
}

// Scrambled with another key, as after a start with another settings key.
std::vector<BYTE> OtherKey(std::vector<BYTE> bytes)
{
    const char key[] = "another key";
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= (BYTE)(CIniStore::GetBuiltInKey()[i % 73] ^ key[i % (sizeof key - 1)]);
    return bytes;
}

// The settings file unscrambled: it loads, but holds no table.
std::vector<BYTE> Unscrambled(std::vector<BYTE> bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= (BYTE)CIniStore::GetBuiltInKey()[i % 73];
    return bytes;
}

const SDamage kDamages[] = {
    {"truncated", Truncated, false},       {"one flipped byte", FlippedByte, false},
    {"random bytes", RandomBytes, false},  {"empty", Emptied, false},
    {"other key", OtherKey, false},        {"unscrambled", Unscrambled, false},
    {"cannot be opened", Unchanged, true},
};

// Opening the table file for reading fails while one lives, as for a file the account cannot read.
class CUnopenable
{
public:
    CUnopenable()
    {
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnOpen = [](const char* path, int mode) -> SYSFILE {
            if (mode == SYSFILE_READ && std::string(path).ends_with("/hscores_classic.ino"))
            {
                errno = EACCES;
                return SYSFILE_INVALID;
            }
            return SysDefaultFileOps().pfnOpen(path, mode);
        };
        SysSetFileOps(&m_Ops);
    }
    ~CUnopenable() { SysSetFileOps(nullptr); }
    CUnopenable(const CUnopenable&) = delete;
    CUnopenable& operator=(const CUnopenable&) = delete;

private:
    SSysFileOps m_Ops;
};

} // namespace

// A table file that cannot be read is left as it is by a table that gains nothing; a table that gains
// an entry keeps the old bytes beside its new file. Either way the player is told.
TEST_F(HighScoreTableTest, UnreadableTableFileIsNeverLost)
{
    for (const SDamage& d : kDamages)
    {
        SCOPED_TRACE(d.what);
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
        WriteTableFile("[highscores]\ntotal_scores=2\n[0]\nplayer_name=Old\nplayer_score=900\n"
                       "[1]\nplayer_name=Older\nplayer_score=800\n");
        const std::vector<BYTE> damaged = d.damage(ReadTestFile(TablePath()));
        WriteTestFile(TablePath(), damaged);
        {
            std::unique_ptr<CUnopenable> unopenable(d.unopenable ? new CUnopenable : nullptr);
            // Read at start and saved at exit without a new score: the file stays as it was.
            std::string err = Run({});
            EXPECT_EQ(err.rfind("high-score table " + TablePath().string() + " cannot be read: ", 0), 0u)
                << err;
            EXPECT_EQ(ReadTestFile(TablePath()), damaged);
            EXPECT_EQ(TestFolderNames(m_Dir.Path()), std::vector<std::string>{"hscores_classic.ino"});

            // A new score: the old bytes go beside the new table.
            err = Run({{u"New", 100}, {u"Newer", 200}});
            EXPECT_NE(err.find(" is kept as " + TablePath().string() + ".unreadable\n"), std::string::npos)
                << err;
        }
        EXPECT_EQ(ReadTestFile(m_Dir.Path("hscores_classic.ino.unreadable")), damaged);
        EXPECT_EQ(TestFolderNames(m_Dir.Path()),
                  (std::vector<std::string>{"HighScores.sco", "hscores_classic.ino",
                                            "hscores_classic.ino.unreadable"}));
        EXPECT_EQ(Loaded(), (Rows{{u"Newer", 200}, {u"New", 100}}));
    }
}

// An older kept file is not written over by a newer one; a table that cannot put its unreadable file
// aside does not write over it.
TEST_F(HighScoreTableTest, KeptUnreadableFilesAreNotWrittenOver)
{
    WriteTestFile(TablePath(), std::string("damaged 1"));
    WriteTestFile(m_Dir.Path("hscores_classic.ino.unreadable"), std::string("damaged 0"));
    std::string err;
    {
        CFileFaults faults({.rename = true}); // for the table's whole life, its saving at the end too
        err = Run({{u"New", 100}});
    }
    EXPECT_NE(err.find("cannot be put aside"), std::string::npos) << err;
    auto text = [&](const char* name) { return ReadTestText(m_Dir.Path(name)); };
    EXPECT_EQ(text("hscores_classic.ino"), "damaged 1");

    Run({{u"New", 100}});
    EXPECT_EQ(text("hscores_classic.ino.unreadable"), "damaged 0");
    EXPECT_EQ(text("hscores_classic.ino.unreadable.2"), "damaged 1");
    EXPECT_EQ(Loaded(), (Rows{{u"New", 100}}));
}

// A table file that is a symbolic link stays one: the file it points to is read and written, and an
// unreadable one is kept beside that file.
TEST_F(HighScoreTableTest, TableFileThatIsALinkStaysALink)
{
    std::filesystem::create_directories(m_Dir.Path("kept"));
    const std::filesystem::path target = m_Dir.Path("kept/classic.ino");
    std::filesystem::create_symlink("kept/classic.ino", TablePath());
    WriteTableFile("[highscores]\ntotal_scores=1\n[0]\nplayer_name=Old\nplayer_score=900\n");
    Run({{u"New", 100}});
    EXPECT_TRUE(std::filesystem::is_symlink(TablePath()));
    EXPECT_EQ(Loaded(), (Rows{{u"Old", 900}, {u"New", 100}}));

    WriteTestFile(target, std::string("damaged"));
    Run({{u"Newest", 50}});
    EXPECT_TRUE(std::filesystem::is_symlink(TablePath()));
    EXPECT_EQ(ReadTestText(m_Dir.Path("kept/classic.ino.unreadable")), "damaged");
    EXPECT_EQ(Loaded(), (Rows{{u"Newest", 50}}));
}

// Anything at the name of a table or of the score file that is no regular file (a folder, a pipe, a
// socket, a device), or a link that leads to one, is never opened. It is told as a damaged file is: a
// table at the start, where it stays until a new score replaces it, the score file at the new score;
// then it is put aside (the link as a link, what it points to untouched) and the file saved anew. The
// same when one is put there after the start, between two scores.
TEST_F(HighScoreTableTest, WhatIsInTheWayOfATableOrTheScoreFileIsPutAsideAtANewScore)
{
    for (const SPlantedKind& kind : PlantableKinds())
    {
        for (bool viaLink : {false, true})
        {
            for (const char* name : {"hscores_classic.ino", "HighScores.sco"})
            {
                for (bool atStart : {true, false})
                {
                    SCOPED_TRACE(std::string(viaLink ? "a link to " : "") + kind.what + " at " + name +
                                 (atStart ? " from the start" : " between two scores"));
                    const std::filesystem::path path = m_Dir.Path(name);
                    const bool table = path == TablePath();
                    std::optional<CPlantedAtName> planted;
                    if (atStart)
                        planted.emplace(kind, viaLink, path, m_Dir.Path("elsewhere"));
                    testing::internal::CaptureStderr();
                    {
                        CHighScoreTable table;
                        table.Init("hscores_classic");
                        table.Load();
                        table.AddScore(u"New", 100);
                        if (!atStart)
                        {
                            // In place of the file the first score wrote.
                            std::filesystem::remove(path);
                            planted.emplace(kind, viaLink, path, m_Dir.Path("elsewhere"));
                        }
                        table.AddScore(u"Newer", 200);
                    }
                    const std::string err = testing::internal::GetCapturedStderr();

                    const std::string aside = path.string() + ".unreadable";
                    planted->ExpectPutAside(aside, err);
                    std::string told;
                    if (!table)
                        told = "score file " + path.string() + " cannot be read: " + kind.notRegular + "\n";
                    else if (atStart)
                        told = "high-score table " + path.string() + " cannot be read: " + kind.notRegular +
                               "; it is left as it is\n";
                    EXPECT_EQ(err, told + path.string() + " is in the way (" + planted->Told() +
                                       "); it is kept as " + aside + "\n");
                    EXPECT_EQ(Loaded(), (Rows{{u"Newer", 200}, {u"New", 100}}));
                    // The score file the first score wrote is gone when the thing took its place.
                    const std::string text = ReadScoreFile();
                    EXPECT_EQ(text.substr(0, text.rfind('\n') + 1),
                              table || atStart ? "1002|1|Velko Fizzlo\nNewer|200|\nNew|100|\n"
                                               : "1002|1|Velko Fizzlo\nNewer|200|\n");

                    planted.reset();
                    std::filesystem::remove_all(aside);
                    std::filesystem::remove_all(m_Dir.Path("elsewhere"));
                    for (const char* file : {"hscores_classic.ino", "HighScores.sco", "scratch.ino"})
                        std::filesystem::remove(m_Dir.Path(file));
                    EXPECT_EQ(TestFolderNames(m_Dir.Path()), std::vector<std::string>{});
                }
            }
        }
    }
}

TEST_F(HighScoreTableTest, EmptyProgramFolderIsFilledFromTheStateFolder)
{
    g_strProgramDir.Empty();
    ::setenv("FIZZLO_PROGRAM_DIR", m_Dir.Path().c_str(), 1);
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        Fill(&table, {{u"A", 1}});
    }
    ::unsetenv("FIZZLO_PROGRAM_DIR");
    EXPECT_EQ(std::u16string(g_strProgramDir.GetString()), Folder());
    EXPECT_EQ(Loaded(), (Rows{{u"A", 1}}));
}

// A folder, a pipe, a socket or a device at the temporary's name of the table or of the score file is
// put aside untouched ("NAME.tmp.unreadable") and told; the new score is saved in both.
TEST_F(HighScoreTableTest, WhatIsNoFileAtATemporaryIsPutAside)
{
    CHangWatchdog watchdog("saving scores with pipes at the temporaries' names");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        const std::vector<std::string> names = {"hscores_classic.ino", "HighScores.sco"};
        std::vector<std::string> before;
        for (const std::string& name : names)
        {
            PlantThing(kind, m_Dir.Path(name + ".tmp"));
            before.push_back(ThingStamp(m_Dir.Path(name + ".tmp")));
        }
        const std::string err = Run({{u"New", 100}});
        for (size_t i = 0; i < names.size(); ++i)
            ExpectPutAside(m_Dir.Path(names[i] + ".tmp"), m_Dir.Path(names[i] + ".tmp.unreadable"), before[i],
                           kind, err);
        EXPECT_EQ(Loaded(), (Rows{{u"New", 100}}));
        const std::string text = ReadScoreFile();
        EXPECT_EQ(text.substr(0, text.rfind('\n') + 1), "1002|1|Velko Fizzlo\nNew|100|\n");
        for (const std::string& name : names)
        {
            std::filesystem::remove(m_Dir.Path(name));
            std::filesystem::remove_all(m_Dir.Path(name + ".tmp.unreadable"));
        }
        std::filesystem::remove(m_Dir.Path("scratch.ino"));
        EXPECT_EQ(TestFolderNames(m_Dir.Path()), std::vector<std::string>{});
    }
}
