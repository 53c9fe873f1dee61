/*
 * Checks the conversion between settings text in UTF-8 and binary settings images in Windows-1251,
 * first through CIniText and then through the inoc and inodump tools. Text is compiled into a
 * CIniStore, the store builds an image, and a second store loads that image and dumps it as text
 * again, so a loss at either end shows up as a difference. The tools run inside the test process
 * with string streams in place of their output and error streams. Bad input must give a message,
 * and the tools must also return a nonzero status.
 */
#include "platform/system/SysTime.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/IniTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

namespace
{
struct TempDir : CTestDir
{
    std::string File(const char* name) const { return Path(name).string(); }
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends and zero bytes as given. The temporary stream is closed at the
    // end of the statement, so the file is complete when a tool opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compiles, builds the image, loads it into a fresh store and dumps it.
bool RoundTrip(const std::string& text, std::string* back, std::string* error)
{
    // The text is dumped from a second store, so what comes back has passed through the image and
    // cannot be left over from compiling.
    CIniStore writer;
    int32_t file = -1;
    if (!CIniText::Compile(text, &writer, &file, error))
        return false;
    BYTE* image = nullptr;
    int32_t size = 0;
    if (writer.BuildImage(file, &image, &size) != 1)
        return false;
    // BuildImage hands the buffer over to the caller, who releases it with free, so the bytes are
    // copied out first.
    Bytes bytes(image, image + size);
    std::free(image);
    CIniStore reader;
    return CIniText::LoadImage(&reader, bytes, &file, error) && CIniText::Dump(reader, file, back, error);
}

struct ToolRun
{
    int status;
    std::string out;
    std::string err;
};

ToolRun Inoc(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int status = RunInoc(args, out, err);
    return {status, out.str(), err.str()};
}

ToolRun Inodump(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int status = RunInodump(args, out, err);
    return {status, out.str(), err.str()};
}

// A failure says so in exactly one line.
void ExpectOneLine(const ToolRun& run)
{
    // The count of line breaks together with the check of the last character rules out both a
    // second line and a message without a line end.
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

// Collects the cases that a careless parser would change: spaces around keys and values,
// separators and comment signs inside a value, an empty value, an empty key, a repeated key, a
// repeated section, an empty section name and a value in brackets. The text line is UTF-8
// Cyrillic. An entry is split at its first '=', so "chars=;#=[]!" has the key "chars".
const char kLayout[] = "[main_wnd]\n"
                       "rect=0 0 480 640\n"
                       " spaced key = spaced value \n"
                       "chars=;#=[]!\n"
                       "empty=\n"
                       "=empty key\n"
                       "dup=1\n"
                       "dup=2\n"
                       "[L 3 4]\n"
                       "text=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x84\x96 \xD1\x91\n"
                       "[L 3 4]\n"
                       "[]\n"
                       "k=[not a section]\n";
} // namespace

TEST(IniText, TextComesBackUnchanged)
{
    std::string back, error;
    ASSERT_TRUE(RoundTrip(kLayout, &back, &error)) << error;
    EXPECT_EQ(back, kLayout);

    // Comments, blank lines and CR line ends are dropped; everything else is kept.
    ASSERT_TRUE(RoundTrip("; head\r\n\r\n[s]\r\n  \t\r\n;k=v\r\nk=v\r\n#k=v\n", &back, &error)) << error;
    // Just the semicolon starts a comment; "#k=v" is an entry whose key is "#k".
    EXPECT_EQ(back, "[s]\nk=v\n#k=v\n");
    ASSERT_TRUE(RoundTrip("", &back, &error)) << error;
    EXPECT_EQ(back, "");
}

TEST(IniText, CompileStoresTheCodePage)
{
    CIniStore store;
    int32_t file = -1;
    std::string error;
    ASSERT_TRUE(CIniText::Compile(kLayout, &store, &file, &error)) << error;
    // The section name occurs twice in the text, and the lookup has to give the first one, since
    // the second has no entries.
    int32_t index = store.FindSectionIndex("L 3 4");
    ASSERT_GE(index, 0);
    // Ten characters become ten bytes here, while the UTF-8 source needs more than one byte for
    // each letter and for the number sign.
    EXPECT_STREQ(store.FindValue(index, "text"), "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9 \xB8");
    EXPECT_STREQ(store.FindValue(store.FindSectionIndex("main_wnd"), " spaced key "), " spaced value ");
    // Both "dup" entries are stored, as the round trip shows, but a lookup gives the first.
    EXPECT_EQ(store.GetInt(store.FindSectionIndex("main_wnd"), "dup", 0), 1);
}

TEST(IniText, CompileRefusesWhatTheFormatCannotHold)
{
    struct Case
    {
        std::string text;
        const char* message;
    };
    // The byte sequence E4 B8 AD is valid UTF-8 for a character that Windows-1251 lacks, while FF
    // FE is not UTF-8 at all; both give the same message. The NUL case passes its length of 10,
    // because the string would otherwise end at the zero byte.
    const Case cases[] = {
        {"[s]\nno equals sign\n", "line 2: no '='"},
        {"k=v\n[s]\n", "line 1: entry before the first section"},
        {"[s]\n[open\n", "line 2: a section line must end with ']'"},
        {"[s]\n[\n", "line 2: a section line"},
        {"[s]\nk=\xE4\xB8\xAD\n", "line 2: the entry is not Windows-1251"},
        {"[s]\nk=\xFF\xFE\n", "line 2: the entry is not Windows-1251"},
        {"[\xC3\xA9]\n", "line 1: the section name is not Windows-1251"},
        {std::string("[s]\nk=a\0b\n", 10), "NUL"},
        {"[s]\nk=" + std::string(70000, 'x') + "\n", "line 2: the entry does not fit"},
    };
    for (const Case& c : cases)
    {
        CIniStore store;
        int32_t file = -1;
        std::string error;
        EXPECT_FALSE(CIniText::Compile(c.text, &store, &file, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message carries no line break of its own, which lets the tools print it as one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(IniText, DumpRefusesDamagedImagesAndEntriesWithoutATextForm)
{
    CIniStore writer;
    int32_t file = -1;
    std::string error;
    ASSERT_TRUE(CIniText::Compile("[a]\nk=v\n[b]\nx=y\n", &writer, &file, &error));
    BYTE* image = nullptr;
    int32_t size = 0;
    ASSERT_EQ(writer.BuildImage(file, &image, &size), 1);
    const Bytes good(image, image + size);
    std::free(image);
    // The first 24 bytes are the header with the checksum; the section records follow. An image
    // without the header is accepted too, so the damaged images cut from this one test the record
    // structure and not the checksum.
    Bytes plain(good.begin() + 24, good.end()); // no header: still whole

    Bytes headerOnly = {24, 0, 0x2A, 0x10};
    headerOnly.resize(24, 0); // the CRC of nothing is 0
    auto cut = [&](size_t n) { return Bytes(plain.begin(), plain.begin() + n); };
    Bytes trailing = plain;
    trailing.push_back(0);
    Bytes junkFirst = {4, 0, 'x', 'y'};
    junkFirst.insert(junkFirst.end(), plain.begin(), plain.end());
    Bytes badCrc = good;
    // Index 25 lies just behind the 24 header bytes, so the data changes while the stored checksum
    // stays the same.
    badCrc[25] ^= 1;
    struct Case
    {
        const char* what;
        Bytes image;
        bool dumps;
    };
    const Case cases[] = {
        {"whole", good, true},
        {"headerless", plain, true},
        {"header only", headerOnly, true},
        {"cut inside a record", cut(plain.size() - 3), false},
        {"a byte too many", trailing, false},
        {"junk before the first section", junkFirst, false},
        {"bad checksum", badCrc, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
    {
        CIniStore store;
        std::string text;
        // The message is cleared for each image, so the check below cannot pass on text left by
        // the one before.
        error.clear();
        bool ok =
            CIniText::LoadImage(&store, c.image, &file, &error) && CIniText::Dump(store, file, &text, &error);
        EXPECT_EQ(ok, c.dumps) << c.what << ": " << error;
        if (!ok)
        {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }

    // These keys would read back as something else: "a=b" with the value "v" would become the key
    // "a" with the value "b=v", ";k" a comment and "[k" the start of a section line. Dump must
    // refuse them, since its output has to compile to the same entries.
    const char* unwritable[] = {"a=b", ";k", "[k", "line\nbreak"};
    for (const char* key : unwritable)
    {
        CIniStore store;
        store.NewFile(FALSE);
        // SetRaw puts the key straight into the store, because Compile could not produce such keys
        // from text.
        store.SetRaw(store.AddSection(0, "s", 0), key, "v");
        std::string text;
        EXPECT_FALSE(CIniText::Dump(store, 0, &text, &error)) << key;
    }
}

TEST(IniTools, InocThenInodumpGivesBackTheInput)
{
    TempDir dir;
    std::string source = dir.File("layout.txt");
    WriteFile(source, kLayout);
    struct Case
    {
        std::vector<std::string> options;
    };
    // The options must be the same for both tools, and each round writes over the file of the
    // round before.
    const Case cases[] = {{{}}, {{"--scramble"}}, {{"--scramble", "--key", "another key"}}};
    for (const Case& c : cases)
    {
        std::string target = dir.File("layout.ino");
        std::vector<std::string> args = c.options;
        args.push_back(source);
        args.push_back(target);
        ToolRun compiled = Inoc(args);
        ASSERT_EQ(compiled.status, 0) << compiled.err;
        EXPECT_EQ(compiled.err, "");
        // Dropping the target and then replacing the source by it leaves the same options followed
        // by the one file to dump.
        args.pop_back();
        args.back() = target;
        ToolRun dumped = Inodump(args);
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        EXPECT_EQ(dumped.out, kLayout);

        // The raw file shows the magic only when it is plain.
        std::string raw = ReadFile(target);
        // The length is given because the second byte of the magic is zero and would end the
        // string.
        EXPECT_EQ(raw.compare(0, 4, std::string("\x18\x00\x2A\x10", 4)) == 0, c.options.empty());
    }

    // Scrambled with the default key: reading it plain or with another key fails cleanly.
    std::string scrambled = dir.File("s.ino");
    ASSERT_EQ(Inoc({"--scramble", source, scrambled}).status, 0);
    ExpectOneLine(Inodump({scrambled}));
    ExpectOneLine(Inodump({"--scramble", "--key", "wrong", scrambled}));
    EXPECT_EQ(Inodump({"--scramble", scrambled}).out, kLayout);
}

TEST(IniText, MergeContinuesSectionsAndReplacesKeysInPlace)
{
    std::string merged, error;
    // A replaced key keeps its place, so y=20 stays between x and w, and a new key goes to the end
    // of its section. A new section follows the existing ones, and "z=" sets an empty value
    // instead of removing the key.
    ASSERT_TRUE(CIniText::Merge(
        {"; common\n[a]\nx=1\ny=2\n[b]\nz=3\n", "[a]\ny=20\nw=4\n[c]\nv=5\n", "[b]\nz=\n"}, &merged, &error))
        << error;
    EXPECT_EQ(merged, "[a]\nx=1\ny=20\nw=4\n[b]\nz=\n[c]\nv=5\n");
    // Each text has to open its own section: the second does not continue the [a] in which the
    // first one ended.
    EXPECT_FALSE(CIniText::Merge({"[a]\nx=1\n", "x=2\n"}, &merged, &error));
    EXPECT_EQ(error, "text 2, line 1: entry before the first section");

    // inoc takes the texts in order, the last path is the settings file.
    TempDir dir;
    WriteFile(dir.File("1.txt"), "[a]\nx=1\n");
    WriteFile(dir.File("2.txt"), "[a]\nx=2\n");
    ToolRun compiled = Inoc({dir.File("1.txt"), dir.File("2.txt"), dir.File("o.ino")});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(Inodump({dir.File("o.ino")}).out, "[a]\nx=2\n");
}

TEST(IniTools, FailuresGiveOneLineAndAStatus)
{
    TempDir dir;
    std::string source = dir.File("in.txt");
    std::string target = dir.File("out.ino");
    WriteFile(source, "[s]\nk=v\nbroken line\n");
    ToolRun bad = Inoc({source, target});
    ExpectOneLine(bad);
    EXPECT_NE(bad.err.find("line 3"), std::string::npos) << bad.err;
    // A text that fails to compile must leave no output file behind.
    EXPECT_FALSE(fs::exists(target));

    ExpectOneLine(Inoc({dir.File("missing.txt"), target}));
    WriteFile(source, "[s]\nk=v\n");
    // The hook replaces the real pause and stays in place for this one save.
    SysSetSleepHook([](DWORD) {}); // the save retries once after a pause
    ExpectOneLine(Inoc({source, dir.File("no/such/folder/out.ino")}));
    SysSetSleepHook(nullptr);
    ASSERT_EQ(Inoc({source, target}).status, 0);

    std::string whole = ReadFile(target);
    // The cuts fall in different places: one byte off the end damages the last record, while 5
    // bytes do not even fill the 24-byte header.
    const std::pair<const char*, std::string> damaged[] = {
        {"cut.ino", whole.substr(0, whole.size() - 1)},
        {"empty.ino", ""},
        {"short.ino", whole.substr(0, 5)},
        {"noise.ino", std::string("\x01\x00\xFF", 3)},
    };
    for (const auto& [name, bytes] : damaged)
    {
        WriteFile(dir.File(name), bytes);
        ExpectOneLine(Inodump({dir.File(name)}));
    }
    ExpectOneLine(Inodump({dir.File("missing.ino")}));

    // Status 2 stands for a wrong command line: too few paths, an unknown option, or --key without
    // its value.
    EXPECT_EQ(Inoc({source}).status, 2);
    EXPECT_EQ(Inoc({"--bogus", source, target}).status, 2);
    EXPECT_EQ(Inodump({}).status, 2);
    EXPECT_EQ(Inodump({"--key"}).status, 2);
    // "--" is accepted in front of the paths and is not itself taken for one.
    EXPECT_EQ(Inodump({"--", target}).status, 0);
}
