/*
 * Checks the archive writer, the manifest parser and the command-line tools that go with them. The
 * ArchiveWriter tests build an archive in memory and read it back at fixed offsets, so they pin
 * down the layout byte by byte. The ToolsRun tests write their input into a test folder, start the
 * built programs through the shell and judge them by exit status, standard output and error text.
 * Those tests need FZ_BINARY_DIR to name the build folder, and each run overwrites the captured
 * output of the run before it.
 */
#include "tests/support/TestFiles.h"
#include "tests/support/CHangWatchdog.h"
#include "tools/lib/CArchiveManifest.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

namespace
{
// Copies the four bytes with memcpy, so the offset needs no alignment. The value is in the
// machine's own byte order, and the expected numbers suppose a little-endian one. Nothing checks
// the range: offset + 4 must not pass the end of the image.
DWORD U32At(const std::vector<BYTE>& image, size_t offset)
{
    DWORD value;
    std::memcpy(&value, &image[offset], 4);
    return value;
}

// Takes a fixed count of UTF-16 units, low byte first, and does not stop at a zero. The padding
// after a short name is therefore part of the result, and the tests compare it too.
std::u16string TextAt(const std::vector<BYTE>& image, size_t offset, size_t chars)
{
    std::u16string text;
    for (size_t i = 0; i < chars; ++i)
        text += (char16_t)(image[offset + 2 * i] | (image[offset + 2 * i + 1] << 8));
    return text;
}

// Pins down the whole image: a header of 100 bytes, then one record of 92 bytes for each entry,
// then the zlib streams with no gap between them. In a record the id, offset, packed size, full
// size and a zero take 20 bytes, the name 32 units (64 bytes) and the type 4 units (8 bytes): 20 +
// 64 + 8 = 92.
TEST(ArchiveWriter, LaysOutHeaderIndexAndStreams)
{
    CArchiveWriter writer;
    ASSERT_EQ(writer.SetTitle(u"T\u00e9st"), S_OK);
    writer.SetHeaderDword(7);
    writer.SetHeaderQword(0x0102030405060708ull);
    const std::vector<BYTE> big = TestBytes(1, 5000), small = TestBytes(2, 3);
    // The larger id goes in first and has its top bit set. A writer that kept the order of the
    // calls, or that compared ids as signed numbers, would put it before 0x10 and fail below.
    ASSERT_EQ(writer.AddEntry(0x90000000u, u"big.bin", u"BIN", big.data(), big.size()), S_OK);
    // This name has exactly 32 characters, so it fills its field and leaves no room for a closing
    // zero.
    ASSERT_EQ(writer.AddEntry(0x10, u"abcdefghijklmnopqrstuvwxyz012345", u"INO", small.data(), small.size()),
              S_OK);
    std::vector<BYTE> image;
    ASSERT_EQ(writer.Build(image), S_OK);

    EXPECT_EQ(U32At(image, 0), 0u);
    EXPECT_EQ(U32At(image, 4), 7u);
    // The 64-bit value lies with its low half first: 0x05060708 at offset 8, 0x01020304 at offset
    // 12.
    EXPECT_EQ(U32At(image, 8), 0x05060708u);
    EXPECT_EQ(U32At(image, 12), 0x01020304u);
    // The title field has 32 units from offset 16 to 80; the four characters of the title are
    // followed by 28 zeros.
    EXPECT_EQ(TextAt(image, 16, 32), std::u16string(u"T\u00e9st") + std::u16string(28, u'\0'));
    EXPECT_EQ(std::vector<BYTE>(image.begin() + 80, image.begin() + 96), std::vector<BYTE>(16, 0));
    EXPECT_EQ(U32At(image, 96), 2u);

    // Sorted by unsigned id; the data follows the index in the same order.
    const struct
    {
        DWORD id;
        const std::vector<BYTE>* data;
        std::u16string name, type;
    } expected[] = {{0x10, &small, u"abcdefghijklmnopqrstuvwxyz012345", u"INO"},
                    {0x90000000u, &big, u"big.bin", u"BIN"}};
    // The first stream starts right behind the index, at 100 + 2 * 92 = 284. The loop then moves
    // this on by each packed size, so a gap or an overlap between streams shows as a wrong offset
    // in the next record.
    size_t dataOffset = 100 + 2 * 92;
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        size_t rec = 100 + 92 * i;
        EXPECT_EQ(U32At(image, rec), expected[i].id);
        EXPECT_EQ(U32At(image, rec + 4), dataOffset);
        DWORD packed = U32At(image, rec + 8);
        EXPECT_EQ(U32At(image, rec + 12), expected[i].data->size());
        EXPECT_EQ(U32At(image, rec + 16), 0u);
        std::u16string name = expected[i].name, type = expected[i].type;
        name.resize(32, u'\0');
        type.resize(4, u'\0');
        EXPECT_EQ(TextAt(image, rec + 20, 32), name);
        EXPECT_EQ(TextAt(image, rec + 84, 4), type);

        // The buffer has one byte more than the entry, so a stream that unpacks to too much data
        // gives a different size instead of just fitting.
        std::vector<BYTE> out(expected[i].data->size() + 1);
        uLongf outSize = out.size();
        // Must stop the test here: with a wrong packed size the call below would read past the end
        // of the image.
        ASSERT_LE(dataOffset + packed, image.size());
        ASSERT_EQ(uncompress(out.data(), &outSize, &image[dataOffset], packed), Z_OK);
        out.resize(outSize);
        EXPECT_EQ(out, *expected[i].data);
        dataOffset += packed;
    }
    // The last stream ends the image, with no bytes behind it.
    EXPECT_EQ(dataOffset, image.size());
}

// Both kinds of entry must be valid zlib streams that uncompress reads alike; they differ only in
// whether the data inside is stored as it is or deflated. The three inputs lie on both sides of
// that choice.
TEST(ArchiveWriter, StoresEntriesThatHardlyShrinkAndDeflatesTheOthers)
{
    std::vector<BYTE> noise(20000), text(20000, 'a');
    DWORD state = 3;
    // A fixed start value makes the noise the same in every run. The product wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat after short periods.
    for (BYTE& b : noise)
    {
        state = state * 1664525u + 1013904223u;
        b = (BYTE)(state >> 24);
    }
    // Every seventh byte gets a letter chosen by i % 13, so the pattern repeats after 7 * 13 = 91
    // bytes and deflates very well.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = (BYTE)('a' + i % 13);
    // Noise with two zeros in every sixteen bytes: deflating saves far less than a fifth.
    std::vector<BYTE> mostlyNoise = noise;
    // Two bytes of sixteen are an eighth of the data, 2500 of 20000, so even dropping them wholly
    // would save only 12.5 percent.
    for (size_t i = 0; i < mostlyNoise.size(); i += 16)
        mostlyNoise[i] = mostlyNoise[i + 1] = 0;
    const struct
    {
        const char* what;
        const std::vector<BYTE>* data;
        bool stored;
    } cases[] = {{"noise", &noise, true}, {"mostly noise", &mostlyNoise, true}, {"text", &text, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CArchiveWriter writer;
        ASSERT_EQ(writer.AddEntry(5, u"e", u"BIN", c.data->data(), c.data->size()), S_OK);
        std::vector<BYTE> image;
        ASSERT_EQ(writer.Build(image), S_OK);
        DWORD offset = U32At(image, 100 + 4), packed = U32At(image, 100 + 8);
        // With a single entry the stream has to reach exactly to the end of the image, which also
        // keeps the search and the unpacking below within it.
        ASSERT_EQ(offset + packed, image.size());
        // Stored blocks carry the bytes as they are, right after the stream's and the block's headers.
        bool carried = std::search(image.begin() + offset, image.end(), c.data->begin(),
                                   c.data->begin() + 1000) != image.end();
        EXPECT_EQ(carried, c.stored);
        if (!c.stored)
        {
            EXPECT_LT(packed, c.data->size() / 2);
        }
        // Unpacking has to work whichever way the entry was written.
        std::vector<BYTE> out(c.data->size());
        uLongf outSize = out.size();
        ASSERT_EQ(uncompress(out.data(), &outSize, &image[offset], packed), Z_OK);
        EXPECT_EQ(outSize, c.data->size());
        EXPECT_EQ(out, *c.data);
    }
}

// One good entry goes in first, so that the repeated id has something to clash with and the count
// can show that refused calls add nothing.
TEST(ArchiveWriter, RefusesEntriesTheReaderCouldNotFind)
{
    CArchiveWriter writer;
    BYTE b = 1;
    ASSERT_EQ(writer.AddEntry(9, u"a", u"B", &b, 1), S_OK);
    // Each case breaks one rule and is otherwise acceptable. The repeated id comes with another
    // name, so it is the id alone that clashes. The limits are tested one past the end: 33
    // characters where 32 fit, 5 where 4 fit.
    const struct
    {
        const char* what;
        DWORD id;
        std::u16string name, type;
        size_t size;
    } cases[] = {
        {"id 0", 0, u"a", u"B", 1},
        {"repeated id", 9, u"other", u"B", 1},
        {"no data", 10, u"a", u"B", 0},
        {"name of 33 characters", 11, std::u16string(33, u'n'), u"B", 1},
        {"type of 5 characters", 12, u"a", u"ABCDE", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writer.AddEntry(c.id, c.name, c.type, &b, c.size), E_INVALIDARG) << c.what;
    EXPECT_EQ(writer.GetCount(), 1u);
    // A title may have 31 characters and not 32, unlike an entry's name, so its field of 32 units
    // keeps at least one closing zero.
    EXPECT_EQ(writer.SetTitle(std::u16string(32, u't')), E_INVALIDARG);
    EXPECT_EQ(writer.SetTitle(std::u16string(31, u't')), S_OK);
}

TEST(ArchiveManifest, ParsesEntriesAndNamesTheBadLine)
{
    CArchiveManifest manifest;
    std::string error;
    // The text mixes both kinds of line end, an empty line, comments with and without indent, tabs
    // and runs of blanks between the fields, and a last line without a line end.
    ASSERT_TRUE(manifest.Parse("; descriptor first\r\n"
                               "0x00010000 main.ino INO desc/main.ino\r\n"
                               "\n"
                               "   ; indented comment\n"
                               "\t30500\tclick.wav  WAV   sounds/a click.wav  \n"
                               "4294967295 last X /abs/path",
                               error))
        << error;
    const auto& entries = manifest.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 0x10000u);
    EXPECT_EQ(entries[0].name, "main.ino");
    EXPECT_EQ(entries[0].type, "INO");
    EXPECT_EQ(entries[0].path, "desc/main.ino");
    EXPECT_EQ(entries[1].id, 30500u);
    // The path is the rest of the line: blanks inside it stay, those after it are dropped.
    EXPECT_EQ(entries[1].path, "sounds/a click.wav");
    // Comments and empty lines count, so the number matches what an editor shows.
    EXPECT_EQ(entries[1].line, 5);
    // 4294967295 is the largest id that fits 32 bits; one more is among the bad ids below.
    EXPECT_EQ(entries[2].id, 0xFFFFFFFFu);
    EXPECT_EQ(entries[2].path, "/abs/path");

    const struct
    {
        const char* text;
        const char* error;
    } bad[] = {
        {"1 a B f\n0 a B f", "line 2: bad id '0'"},
        {"4294967296 a B f", "line 1: bad id '4294967296'"},
        {"0x a B f", "line 1: bad id '0x'"},
        {"12z a B f", "line 1: bad id '12z'"},
        {"-1 a B f", "line 1: bad id '-1'"},
        {"\n5 a B", "line 2: expected ID NAME TYPE PATH"},
        {"5 a B f\n0x5 b C g", "line 2: id 0x5 given twice"},
        {"5 abcdefghijklmnopqrstuvwxyz0123456 B f", "line 1: name longer than 32 characters"},
        {"5 a TYPES f", "line 1: type longer than 4 characters"},
    };
    for (const auto& c : bad)
    {
        // One manifest takes all these texts in turn, so what an earlier Parse left in it must not
        // change the next result.
        EXPECT_FALSE(manifest.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Runs the built tools as a user would and keeps what they print. GoogleTest makes a new object
// for each test, so each has its own folder. Run writes the files "out" and "err" there anew each
// time, so Out and Err tell of the latest run only and must be read before the next one.
class ToolsRun : public ::testing::Test
{
protected:
    // Runs a built tool with its output in files of the test folder (or its standard output to the
    // given path); the exit status.
    int Run(const std::string& tool, const std::string& args, std::string out = std::string())
    {
        const char* bin = std::getenv("FZ_BINARY_DIR");
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        // The run goes on with "." in place of the null pointer, which std::string must not be
        // given.
        EXPECT_NE(bin, nullptr);
        if (out.empty())
            out = m_Dir.Path("out").string();
        // Single quotes keep blanks in paths together. The arguments go to the shell as they are,
        // so callers wrap their own paths with Quoted.
        std::string command = "'" + std::string(bin ? bin : ".") + "/tools/" + tool + "' " + args + " >'" +
                              out + "' 2>'" + m_Dir.Path("err").string() + "'";
        // The result of system is a wait status and has to be taken apart. A run that did not exit
        // normally gives -1, which fails each check the tests make: for 0, for 1 and for more than
        // 0.
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() { return Text("out"); }
    std::string Err() { return Text("err"); }
    std::string Text(const char* name)
    {
        std::vector<BYTE> bytes = ReadTestFile(m_Dir.Path(name));
        return std::string(bytes.begin(), bytes.end());
    }
    std::string Quoted(const std::string& name) { return "'" + m_Dir.Path(name).string() + "'"; }

    CTestDir m_Dir;
};

// Packs two files and gets them back by id. The image's name has a blank in it, and its id has the
// top bit set, to take both through the manifest, the index and the command line.
TEST_F(ToolsRun, RespackThenResdumpGivesTheFilesBack)
{
    std::filesystem::create_directories(m_Dir.Path("data"));
    const std::vector<BYTE> descriptor = TestBytes(1, 90), image = TestBytes(2, 20000);
    WriteTestFile(m_Dir.Path("data/main.ino"), descriptor);
    WriteTestFile(m_Dir.Path("data/big image.ebm"), image);
    // One path is relative and the other absolute. Run sets no working folder, so the relative one
    // has to be looked up beside list.txt.
    WriteTestFile(m_Dir.Path("list.txt"), "; test archive\n"
                                          "0x80000000 big.ebm EBM data/big image.ebm\n"
                                          "30000 main.ino INO " +
                                              m_Dir.Path("data/main.ino").string() + "\n");
    ASSERT_EQ(Run("respack", Quoted("list.txt") + " " + Quoted("out.arc")), 0) << Err();

    ASSERT_EQ(Run("resdump", Quoted("out.arc")), 0) << Err();
    std::string listing = Out();
    // 30000 stands second in the manifest but first in the listing, which follows the sorted
    // index. Ids are printed in decimal and unsigned, so 0x80000000 shows as 2147483648.
    EXPECT_EQ(listing.find("30000 main.ino INO "), 0u) << listing;
    EXPECT_NE(listing.find("\n2147483648 big.ebm EBM "), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 20000\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 90\n"), std::string::npos) << listing;

    // Given an id, resdump writes the bare bytes of that entry to its standard output, which Run
    // has sent to the file "out".
    ASSERT_EQ(Run("resdump", Quoted("out.arc") + " 0x80000000"), 0) << Err();
    EXPECT_EQ(ReadTestFile(m_Dir.Path("out")), image);
    ASSERT_EQ(Run("resdump", Quoted("out.arc") + " 30000"), 0) << Err();
    EXPECT_EQ(ReadTestFile(m_Dir.Path("out")), descriptor);
}

TEST_F(ToolsRun, FailuresGiveOneLineAndANonZeroExit)
{
    WriteTestFile(m_Dir.Path("one"), TestBytes(3, 4000));
    WriteTestFile(m_Dir.Path("list.txt"), "5 one BIN one\n");
    ASSERT_EQ(Run("respack", Quoted("list.txt") + " " + Quoted("good.arc")), 0) << Err();
    std::vector<BYTE> good = ReadTestFile(m_Dir.Path("good.arc"));
    // Without its last ten bytes the file still has a whole header and index, so the failure comes
    // only when the entry's data is read.
    std::vector<BYTE> cut(good.begin(), good.end() - 10);
    WriteTestFile(m_Dir.Path("cut.arc"), cut);
    std::vector<BYTE> lying = good;
    // Offset 96 holds the low byte of the entry count. Changing 1 to 255 claims an index that ends
    // at 100 + 255 * 92 = 23560, far past the end of this file.
    lying[96] = 0xFF;
    WriteTestFile(m_Dir.Path("lying.arc"), lying);
    std::vector<BYTE> corrupt = good;
    // Inverting the bits is sure to change the byte. All sizes stay right, so reading succeeds and
    // only unpacking can notice.
    corrupt[good.size() - 100] ^= 0xFF;
    WriteTestFile(m_Dir.Path("corrupt.arc"), corrupt);
    WriteTestFile(m_Dir.Path("badlist.txt"), "5 one BIN one\nfive two BIN one\n");
    WriteTestFile(m_Dir.Path("nofile.txt"), "5 one BIN missing\n");
    WriteTestFile(m_Dir.Path("puzzle.txt"), "kinds R G\nset p\nlevel\nammo R\n| R G\n");

    const struct
    {
        const char* tool;
        std::string args;
        const char* message;
    } cases[] = {
        {"resdump", Quoted("missing.arc"), "cannot open"},
        {"resdump", Quoted("lying.arc"), "cannot open"},
        {"resdump", Quoted("cut.arc") + " 5", "read failed"},
        {"resdump", Quoted("corrupt.arc") + " 5", "damaged"},
        {"resdump", Quoted("good.arc") + " 6", "no entry"},
        {"resdump", Quoted("good.arc") + " x", "bad id"},
        {"respack", Quoted("badlist.txt") + " " + Quoted("x.arc"), "line 2: bad id 'five'"},
        {"respack", Quoted("nofile.txt") + " " + Quoted("x.arc"), "line 1: cannot read"},
        {"respack", Quoted("list.txt") + " " + Quoted("nodir/x.arc"), "cannot write"},
        {"respack", Quoted("list.txt"), "usage"},
        {"mkpuzzle", Quoted("puzzle.txt") + " " + Quoted("x.arc"),
         "puzzle.txt: line 3: the belt must hold at least one bubble and fewer than the ammunition"},
        {"mkpuzzle", Quoted("puzzle.txt"), "usage"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args);
        // More than 0 rather than not equal to 0, since Run gives -1 for a tool that did not exit
        // by itself.
        EXPECT_GT(Run(c.tool, c.args), 0);
        std::string err = Err();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Most of the respack and mkpuzzle cases name x.arc as their output; none of them may leave it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("x.arc")));
}

TEST_F(ToolsRun, UnreadableInputIsReportedWithItsReason)
{
    std::filesystem::create_directories(m_Dir.Path("folder"));
    WriteTestFile(m_Dir.Path("folder.txt"), "5 one BIN folder\n");
    const std::string folder = Quoted("folder"), out = Quoted("x.out");
    // A folder can be opened for reading on Linux and fails only at the first read, and so does
    // /proc/self/mem, whose address 0 is not mapped. These cases need the tools to check their
    // reads as well as the opening.
    const struct
    {
        const char* tool;
        std::string args;
        std::string message;
    } cases[] = {
        {"inoc", Quoted("missing.txt") + " " + out,
         "cannot read " + m_Dir.Path("missing.txt").string() + ": No such file or directory"},
        {"inoc", folder + " " + out, "Is a directory"},
        {"inoc", "/proc/self/mem " + out, "cannot read /proc/self/mem: Input/output error"},
        {"respack", folder + " " + out, "Is a directory"},
        {"respack", Quoted("folder.txt") + " " + out, "line 1: cannot read"},
        {"mkfont", folder + " " + out, "Is a directory"},
        {"mkart", "--recipe " + folder + " " + Quoted(""), "Is a directory"},
        {"mkpuzzle", folder + " " + out, "Is a directory"},
        {"inodump", folder, "cannot open"},
        {"resdump", folder, "cannot open"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        EXPECT_EQ(Run(c.tool, c.args), 1);
        std::string err = Err();
        // Searching backwards from position 0 can match only at the very start, so the line has to
        // begin with the tool's name.
        EXPECT_EQ(err.rfind(std::string(c.tool) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path("x.out")));
}

// Writing to /dev/full always fails for lack of space. Short output may stay in a buffer until the
// program ends, so a tool has to check the final flush too, not only its single writes.
TEST_F(ToolsRun, StandardOutputThatCannotBeWrittenIsAFailure)
{
    WriteTestFile(m_Dir.Path("one"), TestBytes(3, 4000));
    WriteTestFile(m_Dir.Path("list.txt"), "5 one BIN one\n");
    WriteTestFile(m_Dir.Path("a.txt"), "[s]\nk=v\n");
    ASSERT_EQ(Run("respack", Quoted("list.txt") + " " + Quoted("a.arc")), 0) << Err();
    ASSERT_EQ(Run("inoc", Quoted("a.txt") + " " + Quoted("a.ino")), 0) << Err();
    WriteTestFile(m_Dir.Path("p.txt"), "kinds R G\nset p\nlevel\nbelt 1\nammo R R\n| R G R\n");
    const struct
    {
        const char* tool;
        std::string args;
    } cases[] = {{"resdump", Quoted("a.arc")},
                 {"resdump", Quoted("a.arc") + " 5"},
                 {"inodump", Quoted("a.ino")},
                 {"mkpuzzle", "--text " + Quoted("p.txt")}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        // The same command first has to work with an ordinary file, so that the failure after it
        // can come only from the output.
        ASSERT_EQ(Run(c.tool, c.args), 0) << Err();
        EXPECT_EQ(Run(c.tool, c.args, "/dev/full"), 1);
        std::string err = Err();
        EXPECT_NE(err.find(std::string(c.tool) + ": cannot write the standard output"), std::string::npos)
            << err;
    }
}

TEST_F(ToolsRun, OutputThatIsNoRegularFileIsRefusedAndALinkIsFollowed)
{
    WriteTestFile(m_Dir.Path("one"), TestBytes(3, 4000));
    WriteTestFile(m_Dir.Path("list.txt"), "5 one BIN one\n");
    WriteTestFile(m_Dir.Path("a.txt"), "[s]\nk=v\n");
    std::filesystem::create_directories(m_Dir.Path("folder"));
    // Opening a pipe for writing waits until somebody reads from it, and here nobody does. A tool
    // that opened its output before looking at its kind would hang, so the watchdog starts before
    // the first run.
    CHangWatchdog watchdog("running the tools with a pipe as their output", 300);
    ASSERT_EQ(::mkfifo(m_Dir.Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(Run("inoc", Quoted("a.txt") + " " + Quoted("a.ino")), 0) << Err();
    ASSERT_EQ(Run("respack", Quoted("list.txt") + " " + Quoted("a.arc")), 0) << Err();
    const struct
    {
        const char* tool;
        std::string input;
        const char* made; // what the tool made above
        const char* dump; // the tool that shows what a file holds
    } tools[] = {{"inoc", Quoted("a.txt"), "a.ino", "inodump"},
                 {"respack", Quoted("list.txt"), "a.arc", "resdump"}};
    for (const auto& t : tools)
    {
        SCOPED_TRACE(t.tool);
        // Results are compared by what the dump tool prints about them. This runs a tool itself
        // and so replaces "out" and "err".
        auto contents = [&](const std::string& name) {
            EXPECT_EQ(Run(t.dump, Quoted(name)), 0) << Err();
            return Out();
        };
        const std::string made = contents(t.made);
        for (const char* odd : {"pipe", "folder"})
        {
            EXPECT_EQ(Run(t.tool, t.input + " " + Quoted(odd)), 1) << odd;
            EXPECT_NE(Err().find("cannot write " + m_Dir.Path(odd).string() + ": not a regular file"),
                      std::string::npos)
                << Err();
        }
        // The refusal must leave the target as it was: the pipe is still a pipe, and no half-made
        // file lies in the folder.
        EXPECT_EQ(std::filesystem::status(m_Dir.Path("pipe")).type(), std::filesystem::file_type::fifo);
        EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path("folder")));

        // A link stays a link and its target (a new file, then an old one) gets the output.
        std::string target = std::string("target-") + t.made, link = std::string("link-") + t.made;
        // The target is a bare name, so it is looked up in the link's own folder. In the first
        // round it does not exist yet and the link dangles.
        std::filesystem::create_symlink(target, m_Dir.Path(link));
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_EQ(Run(t.tool, t.input + " " + Quoted(link)), 0) << Err();
            EXPECT_TRUE(std::filesystem::is_symlink(m_Dir.Path(link)));
            EXPECT_EQ(contents(target), made);
        }

        // A regular file is replaced by a new file (a new inode) renamed over it.
        struct stat was, now;
        // The old file still exists while the new one is written, so the two cannot have the same
        // inode number.
        ASSERT_EQ(::stat(m_Dir.Path(t.made).c_str(), &was), 0);
        ASSERT_EQ(Run(t.tool, t.input + " " + Quoted(t.made)), 0) << Err();
        ASSERT_EQ(::stat(m_Dir.Path(t.made).c_str(), &now), 0);
        EXPECT_NE(was.st_ino, now.st_ino);
        EXPECT_EQ(contents(t.made), made);
    }
    // No temporary file is left behind.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
        names.insert(entry.path().filename().string());
    // The whole folder is compared, so a leftover under any name shows. "out" and "err" come from
    // Run itself.
    EXPECT_EQ(names,
              (std::set<std::string>{"a.arc", "a.ino", "a.txt", "err", "folder", "link-a.arc", "link-a.ino",
                                     "list.txt", "one", "out", "pipe", "target-a.arc", "target-a.ino"}));
}
} // namespace
