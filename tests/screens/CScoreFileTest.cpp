#include "screens/CScoreFile.h"

#include "screens/CHighScoreTable.h"
#include "tests/screens/HighScoreFixture.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::string kHeader = "1002|1|Velko Fizzlo\n";
const std::string kFiveLines = kHeader + "Ada|900|\nBob|800|\nCid|700|\nDee|600|\nEve|500|\n";
// Digests of the texts above and below with kTestSalt, computed with md5sum.
const std::string kFiveSigned = kFiveLines + "cee5505307daa5fb0149f37abe0431cf";
const std::string kFayReplacesEve = kHeader + "Ada|900|\nBob|800|\nCid|700|\nDee|600|\nFay|501|\n"
                                              "ae3886ef5bd75f3620d8aa6467484521";

struct SEntry
{
    std::u16string name;
    int32_t score;
    std::u16string extra;
    bool operator==(const SEntry&) const = default;
};

std::vector<SEntry> EntriesOf(const CScoreFile& file)
{
    std::vector<SEntry> entries;
    for (const CScoreFileEntry* e : file.m_Entries)
        entries.push_back({e->m_strName.GetString(), e->m_nScore, e->m_strExtra.GetString()});
    return entries;
}

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class ScoreFileTest : public HighScoreTest
{
protected:
    void WriteScoreFile(const std::string& text) { WriteTestFile(ScoreFilePath(), text); }
    // A score as the game adds it.
    void AddScore(const char16_t* name, int32_t score)
    {
        CHighScoreTable table;
        table.Init("hscores_classic");
        table.AddScore(name, score);
    }
    int32_t Load(CScoreFile* file) { return file->Load(Folder().c_str()); }
};
} // namespace

TEST_F(ScoreFileTest, FirstScoreWritesHeaderEntryAndSignature)
{
    struct Case
    {
        const char* name;
        std::string layout;
        std::string digest; // md5sum of the two lines and the salt
    };
    const Case cases[] = {
        {"salt from the layout", kTestLayout, "19f3589ce1f2eb433f18166a89171d31"},
        {"built-in salt", "[main_wnd]\nmaxhighscores=5\n", "e500d33fe116e6613f9242329e270d09"},
        {"empty salt setting", "[main_wnd]\nmaxhighscores=5\nscore_salt=\n",
         "e500d33fe116e6613f9242329e270d09"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ScoreFilePath());
        SetLayout(c.layout);
        AddScore(u"Anna", 120);
        EXPECT_EQ(ReadScoreFile(), kHeader + "Anna|120|\n" + c.digest);
        // The salt is only read: the layout store gains no key.
        EXPECT_EQ(g_GuiSettings.FindSection("main_wnd")->FindValue("score_salt") != nullptr,
                  c.layout.find("score_salt") != std::string::npos);
    }
}

TEST_F(ScoreFileTest, FullSignedFileRefusesAnEqualScoreAndTakesABetterOne)
{
    struct Case
    {
        const char16_t* name;
        int32_t score;
        std::string expected;
    };
    const Case cases[] = {
        {u"Fay", 500, kFiveSigned},     // refused, but written again, still signed
        {u"Fay", 501, kFayReplacesEve}, // the 500 entry goes
        {u"F|y", 900, kFiveSigned},     // the file refuses a name with the separator
        {u"Fay", -5, kFiveSigned},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        WriteScoreFile(kFiveSigned);
        AddScore(c.name, c.score);
        EXPECT_EQ(ReadScoreFile(), c.expected);
    }
}

TEST_F(ScoreFileTest, TamperedDigestKeepsTheLinesAndStaysUnsigned)
{
    std::string tampered = kFiveSigned;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    WriteScoreFile(tampered);
    CScoreFile file(5, Widen(kTestSalt).c_str());
    EXPECT_EQ(Load(&file), SCORE_FILE_OK);
    EXPECT_FALSE(file.m_bSigned);
    EXPECT_EQ(file.m_Entries.GetSize(), 5);

    AddScore(u"Fay", 501);
    EXPECT_EQ(ReadScoreFile(), kHeader + "Ada|900|\nBob|800|\nCid|700|\nDee|600|\nFay|501|\n");
    AddScore(u"Gus", 950);
    EXPECT_EQ(ReadScoreFile(), kHeader + "Gus|950|\nAda|900|\nBob|800|\nCid|700|\nDee|600|\n");
}

TEST_F(ScoreFileTest, SignatureMatchesOnlyTheExactDigestAfterTheLastLineFeed)
{
    const std::string digest = "cee5505307daa5fb0149f37abe0431cf";
    struct Case
    {
        const char* name;
        std::string text;
        bool isSigned;
        int32_t result = SCORE_FILE_OK;
    };
    const Case cases[] = {
        {"good", kFiveLines + digest, true},
        {"upper case digest", kFiveLines + "CEE5505307DAA5FB0149F37ABE0431CF", false},
        // The digest's line is then an entry without a score.
        {"digest and a line feed", kFiveLines + digest + "\n", false, SCORE_FILE_BAD_DATA},
        {"digest cut short", kFiveLines + digest.substr(0, 31), false},
        {"digest with one more digit", kFiveLines + digest + "0", false},
        {"no signature line", kFiveLines, false},
        {"digest of other lines", kHeader + "Ada|900|\n" + digest, false},
        // md5sum of the bytes as they are, carriage returns included
        // The digests of the bytes as they are, carriage returns included, with the salt.
        {"CR LF lines", "1002|1|Velko Fizzlo\r\nAda|900|\r\n5d24709fbf36c9c7b1463dc91dbc708a", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteScoreFile(c.text);
        CScoreFile file(5, Widen(kTestSalt).c_str());
        EXPECT_EQ(Load(&file), c.result);
        EXPECT_EQ(file.m_bSigned, c.isSigned ? TRUE : FALSE);
    }
}

TEST_F(ScoreFileTest, LinesParseIntoHeaderAndEntries)
{
    struct Case
    {
        const char* name;
        std::string text;
        int32_t result;
        DWORD number1;
        std::u16string gameName;
        std::vector<SEntry> entries;
    };
    const Case cases[] = {
        {"empty file", "", SCORE_FILE_OK, 0, u"", {}},
        {"header only", kHeader, SCORE_FILE_OK, 1002, u"Velko Fizzlo", {}},
        {"entries are sorted",
         kHeader + "Bob|5|x\nAda|9|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 9, u""}, {u"Bob", 5, u"x"}}},
        {"beyond the maximum",
         kHeader + "A|1|\nB|2|\nC|3|\nD|4|\nE|5|\nF|6|\nG|7|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"G", 7, u""}, {u"F", 6, u""}, {u"E", 5, u""}, {u"D", 4, u""}, {u"C", 3, u""}}},
        {"score followed by letters",
         kHeader + "Ada|12abc|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 12, u""}}},
        {"blanks and a plus sign",
         kHeader + "Ada| +7|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 7, u""}}},
        {"largest score",
         kHeader + "Ada|2147483647|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 2147483647, u""}}},
        {"missing fields", kHeader + "Ada|3\n", SCORE_FILE_OK, 1002, u"Velko Fizzlo", {{u"Ada", 3, u""}}},
        {"fields after the third",
         kHeader + "Ada|3|e|f|g\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 3, u"e"}}},
        {"CR stays in the last field", "7|1|G\r\nAda|3|\r\n", SCORE_FILE_OK, 7, u"G\r", {{u"Ada", 3, u"\r"}}},
        {"text after a NUL",
         kHeader + std::string("Ada|3|\n\0Bob|4|\n", 16),
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 3, u""}}},
        {"unterminated last line",
         kHeader + "Ada|3|\nBob|4|",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 3, u""}}},
        {"code page text",
         kHeader + "\xC0\xED\xED\xE0|3|\n",
         SCORE_FILE_OK,
         1002,
         u"Velko Fizzlo",
         {{u"\u0410\u043D\u043D\u0430", 3, u""}}},
        {"number written from a negative", "-1|1|G\n", SCORE_FILE_OK, 0xFFFFFFFFu, u"G", {}},
        // A bad line ends the parse; the lines before it stay.
        {"score not a number",
         kHeader + "Ada|9|\nBob|x|\nCid|7|\n",
         SCORE_FILE_BAD_DATA,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 9, u""}}},
        {"score beyond 32 bits",
         kHeader + "Ada|9|\nBob|4294967296|\n",
         SCORE_FILE_BAD_DATA,
         1002,
         u"Velko Fizzlo",
         {{u"Ada", 9, u""}}},
        {"score one past the largest",
         kHeader + "Bob|2147483648|\n",
         SCORE_FILE_BAD_DATA,
         1002,
         u"Velko Fizzlo",
         {}},
        {"negative score", kHeader + "Bob|-1|\n", SCORE_FILE_BAD_DATA, 1002, u"Velko Fizzlo", {}},
        {"empty name", kHeader + "|5|\n", SCORE_FILE_BAD_DATA, 1002, u"Velko Fizzlo", {}},
        {"unsorted before a bad line",
         kHeader + "Bob|5|\nAda|9|\n|1|\n",
         SCORE_FILE_BAD_DATA,
         1002,
         u"Velko Fizzlo",
         {{u"Bob", 5, u""}, {u"Ada", 9, u""}}},
        {"header number 0", "0|1|G\n", SCORE_FILE_BAD_DATA, 0, u"", {}},
        {"header number not a number", "1|x|G\n", SCORE_FILE_BAD_DATA, 1, u"", {}},
        {"header without a game name", "1|1|\n", SCORE_FILE_BAD_DATA, 1, u"", {}},
        {"empty first line", "\nAda|3|\n", SCORE_FILE_BAD_DATA, 0, u"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteScoreFile(c.text);
        CScoreFile file(5, Widen(kTestSalt).c_str());
        EXPECT_EQ(Load(&file), c.result);
        EXPECT_EQ(file.m_dwNumber1, c.number1);
        EXPECT_EQ(std::u16string(file.m_strGameName.GetString()), c.gameName);
        EXPECT_EQ(EntriesOf(file), c.entries);
    }
}

namespace
{
// How a score file comes to be unreadable: its bytes, and what reading it meets.
enum class EReading
{
    AS_IT_IS,
    UNOPENABLE, // opening it for reading fails as for a file the account cannot read
    SHORT_READ, // fewer bytes come than its size
};

// Reading the score file fails as asked while one lives.
class CScoreFileReading
{
public:
    explicit CScoreFileReading(EReading reading)
    {
        Current() = reading;
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnOpen = [](const char* path, int mode) -> SYSFILE {
            if (Current() == EReading::UNOPENABLE && mode == SYSFILE_READ &&
                std::string(path).ends_with("/HighScores.sco"))
            {
                errno = EACCES;
                return SYSFILE_INVALID;
            }
            return SysDefaultFileOps().pfnOpen(path, mode);
        };
        m_Ops.pfnRead = [](SYSFILE file, void* buffer, size_t count) {
            return SysDefaultFileOps().pfnRead(file, buffer,
                                               Current() == EReading::SHORT_READ ? count / 2 : count);
        };
        SysSetFileOps(&m_Ops);
    }
    ~CScoreFileReading() { SysSetFileOps(nullptr); }
    CScoreFileReading(const CScoreFileReading&) = delete;
    CScoreFileReading& operator=(const CScoreFileReading&) = delete;

private:
    SSysFileOps m_Ops;
    static EReading& Current()
    {
        static EReading reading = EReading::AS_IT_IS;
        return reading;
    }
};

// The file with Anna's 120 alone, signed with the test salt.
const std::string kAnnaSigned = kHeader + "Anna|120|\n19f3589ce1f2eb433f18166a89171d31";
} // namespace

// A score file that cannot be read, whole or in part, that holds no complete line, a NUL byte or a last
// line without its LF, is put aside before the new one is written, and the player is told; the lines
// read before the damage stay. Whether the new file is signed stays as the reading found.
TEST_F(ScoreFileTest, UnreadableScoreFileIsPutAsideAndItsGoodLinesKept)
{
    const std::string malformed = "it cannot be read whole or holds a malformed line";
    const std::string nul = "it holds a NUL byte";
    const std::string cut = "its last line has no line end";
    struct Case
    {
        const char* name;
        std::string text;
        EReading reading;
        std::string reason;
        std::string written;
    };
    const Case cases[] = {
        {"bad line", kHeader + "Ada|900|\nBob|x|\nCid|700|\n", EReading::AS_IT_IS, malformed,
         kHeader + "Ada|900|\nAnna|120|\n"},
        {"bad header", "\x93\x01garbage|\n\xFF\xFE", EReading::AS_IT_IS, malformed, kHeader + "Anna|120|\n"},
        {"empty", "", EReading::AS_IT_IS, "it holds no complete line", kHeader + "Anna|120|\n"},
        {"no line feed", "\x93\x01garbage|1|", EReading::AS_IT_IS, "it holds no complete line",
         kHeader + "Anna|120|\n"},
        {"cannot be opened", kFiveSigned, EReading::UNOPENABLE, "Permission denied", kAnnaSigned},
        {"not read whole", kFiveSigned, EReading::SHORT_READ, malformed, kAnnaSigned},
        // The text ends at a NUL byte, and a line without its LF is never read: both are damage.
        {"NUL mid-file", kHeader + "Ada|900|\n" + std::string(1, '\0') + "Bob|800|\n", EReading::AS_IT_IS,
         nul, kHeader + "Ada|900|\nAnna|120|\n"},
        {"NUL in the last line", kHeader + "Ada|900|\nBo" + std::string(1, '\0') + "b|800|\n",
         EReading::AS_IT_IS, nul, kHeader + "Ada|900|\nAnna|120|\n"},
        {"NUL at the end", kFiveSigned + std::string(1, '\0'), EReading::AS_IT_IS, nul, kFiveSigned},
        {"NUL before the header", std::string(1, '\0') + kFiveSigned, EReading::AS_IT_IS, nul,
         kHeader + "Anna|120|\n"},
        {"cut last line", kHeader + "Ada|900|\nBob|80", EReading::AS_IT_IS, cut,
         kHeader + "Ada|900|\nAnna|120|\n"},
        {"cut line after good ones", kHeader + "Ada|900|\nBob|800|\nCid|700|\nDee|6", EReading::AS_IT_IS, cut,
         kHeader + "Ada|900|\nBob|800|\nCid|700|\nAnna|120|\n"},
        {"whole line without its LF", kHeader + "Ada|900|\nBob|800|", EReading::AS_IT_IS, cut,
         kHeader + "Ada|900|\nAnna|120|\n"},
        {"cut signature", kFiveLines + kFiveSigned.substr(kFiveLines.size(), 20), EReading::AS_IT_IS, cut,
         kFiveLines},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
        WriteScoreFile(c.text);
        std::string err;
        {
            CScoreFileReading reading(c.reading);
            testing::internal::CaptureStderr();
            AddScore(u"Anna", 120);
            err = testing::internal::GetCapturedStderr();
        }
        const std::string path = ScoreFilePath().string();
        EXPECT_EQ(err, "score file " + path + " cannot be read: " + c.reason + "\nscore file " + path +
                           " could not be read; it is kept as " + path + ".unreadable\n");
        EXPECT_EQ(ReadTestText(m_Dir.Path("HighScores.sco.unreadable")), c.text);
        EXPECT_EQ(ReadScoreFile(), c.written);
        EXPECT_EQ(
            TestFolderNames(m_Dir.Path()),
            (std::vector<std::string>{"HighScores.sco", "HighScores.sco.unreadable", "hscores_classic.ino"}));
    }
}

// A whole file is rewritten in place without a word: signed or not, with a digest that no longer matches
// (it is then written unsigned), with CR LF lines.
TEST_F(ScoreFileTest, WellFormedScoreFilesAreNotPutAside)
{
    std::string tampered = kFiveSigned;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    std::string upper = kFiveSigned;
    for (size_t i = kFiveLines.size(); i < upper.size(); ++i)
        upper[i] = (char)std::toupper((unsigned char)upper[i]);
    struct Case
    {
        const char* name;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"signed", kFiveSigned, kFiveSigned},
        {"unsigned", kFiveLines, kFiveLines},
        {"digest that does not match", tampered, kFiveLines},
        {"upper case digest", upper, kFiveLines},
        {"header alone", kHeader, kHeader + "Anna|120|\n"},
        // The digests of the bytes as they are, carriage returns included, with the salt.
        {"CR LF lines", "1002|1|Velko Fizzlo\r\nAda|900|\r\n5d24709fbf36c9c7b1463dc91dbc708a",
         kHeader + "Ada|900|\r\nAnna|120|\n" + "cbc13a7d315f9ddf14bd87c48f745003"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
        WriteScoreFile(c.text);
        testing::internal::CaptureStderr();
        AddScore(u"Anna", 120);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ReadScoreFile(), c.written);
        EXPECT_EQ(TestFolderNames(m_Dir.Path()),
                  (std::vector<std::string>{"HighScores.sco", "hscores_classic.ino"}));
    }
}

// A file that reads, signed or not, is rewritten in place; one put aside earlier is never written over;
// one that cannot be put aside is not written over either.
TEST_F(ScoreFileTest, ScoreFilesPutAsideAreNeverWrittenOver)
{
    WriteScoreFile(kFiveLines);
    testing::internal::CaptureStderr();
    AddScore(u"Fay", 501);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadScoreFile(), kHeader + "Ada|900|\nBob|800|\nCid|700|\nDee|600|\nFay|501|\n");
    EXPECT_EQ(TestFolderNames(m_Dir.Path()),
              (std::vector<std::string>{"HighScores.sco", "hscores_classic.ino"}));

    WriteScoreFile("damaged 1");
    WriteTestFile(m_Dir.Path("HighScores.sco.unreadable"), std::string("damaged 0"));
    std::string err;
    {
        CFileFaults faults({.rename = true});
        testing::internal::CaptureStderr();
        AddScore(u"Anna", 120);
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(
        err.find("score file " + ScoreFilePath().string() + " could not be read and cannot be put aside ("),
        std::string::npos)
        << err;
    EXPECT_EQ(ReadScoreFile(), "damaged 1");

    testing::internal::CaptureStderr();
    AddScore(u"Anna", 120);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadTestText(m_Dir.Path("HighScores.sco.unreadable")), "damaged 0");
    EXPECT_EQ(ReadTestText(m_Dir.Path("HighScores.sco.unreadable.2")), "damaged 1");
    EXPECT_EQ(ReadScoreFile(), kHeader + "Anna|120|\n");
}

TEST_F(ScoreFileTest, LongFieldsAreCutTo1023Bytes)
{
    WriteScoreFile(kHeader + std::string(2000, 'n') + "|42|" + std::string(1500, 'e') + "\n");
    CScoreFile file(5, Widen(kTestSalt).c_str());
    ASSERT_EQ(Load(&file), SCORE_FILE_OK);
    ASSERT_EQ(file.m_Entries.GetSize(), 1);
    EXPECT_EQ(std::u16string(file.m_Entries[0]->m_strName.GetString()), std::u16string(1023, u'n'));
    EXPECT_EQ(file.m_Entries[0]->m_nScore, 42);
    EXPECT_EQ(std::u16string(file.m_Entries[0]->m_strExtra.GetString()), std::u16string(1023, u'e'));
}

TEST_F(ScoreFileTest, AddEntryRefusesWhatWouldBreakTheFile)
{
    struct Case
    {
        const char16_t* name;
        int32_t score;
        int32_t added;
    };
    const Case cases[] = {
        {nullptr, 10, 0}, {u"", 10, 0},     {u"Ann", -1, 0},  {u"A|n", 10, 0},     {u"A\nn", 10, 0},
        {u"A\rn", 10, 0}, {u"Ann", 500, 0}, {u"Ann", 501, 1}, {u"\u0416", 999, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        WriteScoreFile(kFiveSigned);
        CScoreFile file(5, Widen(kTestSalt).c_str());
        ASSERT_EQ(Load(&file), SCORE_FILE_OK);
        EXPECT_EQ(file.AddEntry(c.name, c.score, nullptr), c.added);
        EXPECT_EQ(file.m_Entries.GetSize(), 5 + c.added);
    }
    // Below the maximum any score of 0 or more qualifies; an extra text is kept.
    CScoreFile file(2, u"");
    EXPECT_EQ(file.AddEntry(u"Zed", 0, u"note"), 1);
    EXPECT_EQ(EntriesOf(file), (std::vector<SEntry>{{u"Zed", 0, u"note"}}));
}

TEST_F(ScoreFileTest, PathJoinsDirectoryAndNameWithinTheLengthLimit)
{
    CScoreFile file(5, Widen(kTestSalt).c_str());
    EXPECT_EQ(file.Load(nullptr), SCORE_FILE_BAD_PATH);
    file.m_dwNumber1 = 1;
    file.m_dwNumber2 = 1;
    file.m_strGameName = u"G";
    EXPECT_EQ(file.Save(nullptr, FALSE), SCORE_FILE_BAD_PATH);

    // Without a separator at its end the directory gets '/'; with '/' or '\' it gets none.
    std::filesystem::create_directory(m_Dir.Path("sub"));
    const std::string base = m_Dir.Path().string();
    EXPECT_EQ(file.Save(Widen(base + "/sub").c_str(), FALSE), SCORE_FILE_OK);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path("sub/HighScores.sco")));
    EXPECT_EQ(file.Save(Widen(base + "/sub\\").c_str(), FALSE), SCORE_FILE_OK);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path("sub\\HighScores.sco")));

    // A directory of 243 characters gives a path of 258; one more is refused, unless it is the '/'
    // that the path would have had anyway.
    std::string folder = base + "/";
    folder += std::string(243 - folder.size(), 'd');
    ASSERT_EQ(folder.size(), 243u);
    std::filesystem::create_directory(folder);
    EXPECT_EQ(file.Save(Widen(folder).c_str(), FALSE), SCORE_FILE_OK);
    EXPECT_TRUE(std::filesystem::exists(folder + "/HighScores.sco"));
    EXPECT_EQ(file.Load(Widen(folder).c_str()), SCORE_FILE_OK);
    EXPECT_EQ(file.Load(Widen(folder + "/").c_str()), SCORE_FILE_OK);
    EXPECT_EQ(file.Save(Widen(folder + "/").c_str(), FALSE), SCORE_FILE_OK);
    EXPECT_EQ(file.Save(Widen(folder + "d").c_str(), FALSE), SCORE_FILE_BAD_PATH);
    EXPECT_EQ(file.Load(Widen(folder + "d").c_str()), SCORE_FILE_BAD_PATH);
    EXPECT_EQ(file.Load(Widen(base + "/none").c_str()), SCORE_FILE_CANNOT_OPEN);
    EXPECT_TRUE(file.m_bSigned); // a file that cannot be read gives a signed new one
}

// A program folder whose score file path passes the limit (a home of 239 bytes, say) gets no score file,
// and the player is told as for any save that fails; the table file is saved there all the same.
TEST_F(ScoreFileTest, ScoreFilePathPastTheLimitIsToldAsAFailedSave)
{
    const std::string base = m_Dir.Path().string() + "/";
    // A folder of that many bytes with its trailing '/'.
    auto folderOf = [&](size_t length) { return base + std::string(length - base.size() - 1, 'd') + "/"; };
    const std::string home = base + std::string(239 - base.size(), 'h');
    struct Case
    {
        const char* name;
        std::string folder;
        bool saved;
    };
    const Case cases[] = {
        {"path of 258 characters", folderOf(244), true},
        {"path of 259 characters", folderOf(245), false},
        {"home of 239 bytes", home + "/.local/share/fizzlo/", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.folder);
        g_strProgramDir = Widen(c.folder).c_str();
        testing::internal::CaptureStderr();
        AddScore(u"Anna", 120);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string path = c.folder + "HighScores.sco";
        if (c.saved)
        {
            EXPECT_EQ(err, "");
            EXPECT_EQ(ReadTestText(path), kAnnaSigned);
        }
        else
        {
            EXPECT_EQ(err, "could not save " + path + ": the path is longer than 258 characters\n");
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        EXPECT_TRUE(std::filesystem::exists(c.folder + "hscores_classic.ino"));
    }

    // Far past the limit nothing is read, put aside or written, and only the save says so.
    const std::u16string far = Widen(base + std::string(5000, 'f'));
    CScoreFile file(5, Widen(kTestSalt).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.Load(far.c_str()), SCORE_FILE_BAD_PATH);
    EXPECT_TRUE(file.PutAsideUnreadable(far.c_str(), SCORE_FILE_BAD_PATH, 0));
    ASSERT_EQ(file.AddEntry(u"Anna", 120, nullptr), 1);
    EXPECT_EQ(file.Save(far.c_str(), FALSE), SCORE_FILE_BAD_PATH);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "could not save " + base + std::string(5000, 'f') +
                  "/HighScores.sco: the path is longer than 258 characters\n");
}

TEST_F(ScoreFileTest, FailedSaveKeepsTheOldFile)
{
    struct Case
    {
        const char* name;
        SFileFaults faults;
        int32_t result;
    };
    const Case cases[] = {
        {"cannot create", {.create = true}, SCORE_FILE_CANNOT_CREATE},
        {"short write", {.write = true}, SCORE_FILE_SHORT_WRITE},
        {"cannot rename", {.rename = true}, SCORE_FILE_CANNOT_CREATE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteScoreFile(kFiveSigned);
        CScoreFile file(5, Widen(kTestSalt).c_str());
        ASSERT_EQ(Load(&file), SCORE_FILE_OK);
        ASSERT_EQ(file.AddEntry(u"Fay", 501, nullptr), 1);
        file.SortAndTrim();
        {
            CFileFaults faults(c.faults);
            testing::internal::CaptureStderr();
            EXPECT_EQ(file.Save(Folder().c_str(), FALSE), c.result);
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(err.rfind("could not save " + ScoreFilePath().string() + ": ", 0), 0u) << err;
        }
        EXPECT_EQ(ReadScoreFile(), kFiveSigned);
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("HighScores.sco.tmp")));
        EXPECT_EQ(file.Save(Folder().c_str(), FALSE), SCORE_FILE_OK);
        EXPECT_EQ(ReadScoreFile(), kFayReplacesEve);
    }
}

// A score file that is a link stays one: its target gets the new text.
TEST_F(ScoreFileTest, SaveWritesThroughALinkToItsTarget)
{
    std::filesystem::create_directories(m_Dir.Path("kept"));
    WriteTestFile(m_Dir.Path("kept/scores.txt"), kFiveSigned);
    std::filesystem::create_symlink("kept/scores.txt", ScoreFilePath());
    CScoreFile file(5, Widen(kTestSalt).c_str());
    ASSERT_EQ(Load(&file), SCORE_FILE_OK);
    ASSERT_EQ(file.AddEntry(u"Fay", 501, nullptr), 1);
    file.SortAndTrim();
    EXPECT_EQ(file.Save(Folder().c_str(), FALSE), SCORE_FILE_OK);
    EXPECT_TRUE(std::filesystem::is_symlink(ScoreFilePath()));
    std::vector<BYTE> target = ReadTestFile(m_Dir.Path("kept/scores.txt"));
    EXPECT_EQ(std::string(target.begin(), target.end()), kFayReplacesEve);
}

// A link at the score file's name that leads nowhere a file can be made (round in a circle, into a
// folder that is not there) is put aside as a link at the next score, told, and the score file written.
TEST_F(ScoreFileTest, ScoreFileLinkThatLeadsNowhereIsPutAsideAtTheNextScore)
{
    const std::string aside = ScoreFilePath().string() + ".unreadable";
    for (const char* to : {"HighScores.sco", "missing/scores.txt"})
    {
        SCOPED_TRACE(to);
        std::filesystem::create_symlink(to, ScoreFilePath());
        testing::internal::CaptureStderr();
        AddScore(u"Fay", 501);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  ScoreFilePath().string() +
                      " is in the way (it is a link that leads nowhere); it is kept as " + aside + "\n");
        EXPECT_EQ(std::filesystem::read_symlink(aside), to);
        CScoreFile file(5, Widen(kTestSalt).c_str());
        ASSERT_EQ(Load(&file), SCORE_FILE_OK);
        ASSERT_EQ(EntriesOf(file).size(), 1u);
        EXPECT_EQ(EntriesOf(file)[0].score, 501);
        std::filesystem::remove(aside);
        std::filesystem::remove(ScoreFilePath());
    }
}

TEST_F(ScoreFileTest, ForcedSignatureSignsAnUnsignedFile)
{
    WriteScoreFile(kFiveLines);
    CScoreFile file(5, Widen(kTestSalt).c_str());
    ASSERT_EQ(Load(&file), SCORE_FILE_OK);
    ASSERT_FALSE(file.m_bSigned);
    EXPECT_EQ(file.Save(Folder().c_str(), TRUE), SCORE_FILE_OK);
    EXPECT_EQ(ReadScoreFile(), kFiveSigned);
}
