/*
 * Exercises a store that keeps sections from several ini files in one list: building and parsing
 * binary images, checksum and scrambling, saving and loading, editing by index and lookup by name.
 * Images made by Build go back in through MallocCopy, because LoadFromMemory takes over a malloc
 * block. Dump and Entries walk the stored records directly, so results can be compared without the
 * lookups under test. FaultScope swaps in failing file operations, driven by the shared g_faults,
 * for as long as it lives. The last test compares indexed lookups with a plain linear scan after
 * each kind of change.
 */
#include "core/settings/CIniStore.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "platform/system/SysTime.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using Entry = std::pair<std::string, std::string>;

namespace
{
// A folder of its own for each test.
struct TempDir : CTestDir
{
    std::u16string File(const char* name) const { return WidePath(name); }
};

// A file that cannot be opened reads as empty.
Bytes ReadBytes(const std::u16string& path)
{
    std::ifstream in(SysUtf16ToUtf8(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::u16string& path, const Bytes& bytes)
{
    std::ofstream out(SysUtf16ToUtf8(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

bool Exists(const std::u16string& path)
{
    return fs::exists(SysUtf16ToUtf8(path));
}

// An exact-size malloc copy, as a store takes it over (so that the sanitizer sees any read past it).
void* MallocCopy(const Bytes& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// BuildImage hands out a malloc block that the caller must free. The copy lets tests compare
// images and slice them as vectors.
Bytes Build(const CIniStore& store, int32_t file)
{
    BYTE* image = nullptr;
    int32_t size = 0;
    EXPECT_EQ(store.BuildImage(file, &image, &size), 1);
    Bytes out(image, image + size);
    std::free(image);
    return out;
}

// The entries of a section, walked by record length.
std::vector<Entry> Entries(const CIniSection* s)
{
    std::vector<Entry> out;
    if (s == nullptr)
        return out;
    // The loop trusts the record lengths, so it suits sections that a store has already parsed or
    // written itself.
    for (const BYTE* p = s->m_pFirst; p < s->m_pEnd; p += p[0] | (p[1] << 8))
    {
        std::string key(reinterpret_cast<const char*>(p + 2));
        out.emplace_back(key, std::string(reinterpret_cast<const char*>(p + 3 + key.size())));
    }
    return out;
}

// Every section of a store as (name, entries).
std::vector<std::pair<std::string, std::vector<Entry>>> Dump(const CIniStore& store)
{
    std::vector<std::pair<std::string, std::vector<Entry>>> out;
    for (const CIniSection* s : store.m_Sections)
        out.emplace_back(s->m_pName, Entries(s));
    return out;
}

// One section "a" with k=v, then "abc" (odd name: padded) with key=value1 and kk=v.
void FillSmall(CIniStore& store, int32_t file)
{
    int32_t a = store.AddSection(file, "a", 1024);
    store.SetRaw(a, "k", "v");
    int32_t abc = store.AddSection(file, "abc", 1024);
    store.SetRaw(abc, "key", "value1");
    store.SetRaw(abc, "kk", "v");
}

// Written out by hand so that a change of format cannot slip through a round trip. Each length
// includes its own two bytes and the pad: "[a]" takes 2+3+1+1 = 7, padded to 8, while key=value1
// takes 2+3+1+6+1+1 = 14 and needs no pad.
const Bytes kSmallBody = {
    0x08, 0x00, '[', 'a',  ']',  0x00, 0x0A, 0x00,                                   // section a
    0x08, 0x00, 'k', 0x00, 'v',  0x00, 0x0A, 0x00,                                   // k=v (padded)
    0x0A, 0x00, '[', 'a',  'b',  'c',  ']',  0x00, 0x0A, 0x00,                       // section abc (padded)
    0x0E, 0x00, 'k', 'e',  'y',  0x00, 'v',  'a',  'l',  'u',  'e', '1', 0x00, 0x0A, // key=value1
    0x08, 0x00, 'k', 'k',  0x00, 'v',  0x00, 0x0A,                                   // kk=v
};
// The CRC-32 of kSmallBody, which an image stores little-endian in header bytes 4 to 7.
const uint32_t kSmallCrc = 0x830A3E9Bu;

// Makes file operations fail on request and counts sleeps.
struct Faults
{
    int createFailures = 0;   // SYSFILE_CREATE opens that fail
    int writeFailures = 0;    // writes that stop halfway and fail
    int shortReads = 0;       // reads that return one byte less
    // Not a counter: once set, each rename in the scope fails.
    bool renameFails = false; //
    int sleeps = 0;
    // Paths of the create attempts, failed ones included.
    std::vector<std::string> created;
};
// Global because the file operations are plain function pointers and have no object to carry
// state. FaultScope overwrites it on entry, so counts do not leak from one case into the next.
Faults g_faults;

SYSFILE FaultyOpen(const char* path, int mode)
{
    if (mode == SYSFILE_CREATE)
    {
        g_faults.created.push_back(path);
        if (g_faults.createFailures > 0)
        {
            --g_faults.createFailures;
            return SYSFILE_INVALID;
        }
    }
    // The replacements forward to the default operations. Going through the installed table would
    // call them again without end.
    return SysDefaultFileOps().pfnOpen(path, mode);
}

int64_t FaultyWrite(SYSFILE file, const void* buffer, size_t count)
{
    if (g_faults.writeFailures > 0)
    {
        --g_faults.writeFailures;
        // Half the data really reaches the file before the error, as on a full disk, so a save has
        // a damaged temporary file to deal with.
        SysDefaultFileOps().pfnWrite(file, buffer, count / 2);
        return -1;
    }
    return SysDefaultFileOps().pfnWrite(file, buffer, count);
}

int64_t FaultyRead(SYSFILE file, void* buffer, size_t count)
{
    // A read of zero bytes does not use up the fault, and count - 1 cannot wrap around.
    if (g_faults.shortReads > 0 && count > 0)
    {
        --g_faults.shortReads;
        return SysDefaultFileOps().pfnRead(file, buffer, count - 1);
    }
    return SysDefaultFileOps().pfnRead(file, buffer, count);
}

bool FaultyRename(const char* from, const char* to)
{
    return !g_faults.renameFails && SysDefaultFileOps().pfnRename(from, to);
}

class FaultScope
{
public:
    explicit FaultScope(const Faults& faults)
    {
        g_faults = faults;
        // Starts from the real operations and replaces four of them, so anything else still works
        // on the disk.
        m_Ops = SysDefaultFileOps();
        m_Ops.pfnOpen = FaultyOpen;
        m_Ops.pfnWrite = FaultyWrite;
        m_Ops.pfnRead = FaultyRead;
        m_Ops.pfnRename = FaultyRename;
        // The table is a member, so it stays alive for as long as it is installed.
        SysSetFileOps(&m_Ops);
        // The hook replaces the actual waiting, so retries cost no time, and it checks that each
        // pause is one second long.
        SysSetSleepHook([](DWORD ms) {
            EXPECT_EQ(ms, 1000u);
            ++g_faults.sleeps;
        });
    }
    ~FaultScope()
    {
        // Null puts the normal behaviour back, also when a failed assertion leaves the scope
        // early.
        SysSetFileOps(nullptr);
        SysSetSleepHook(nullptr);
    }

private:
    SSysFileOps m_Ops;
};
} // namespace

TEST(IniStore, GoldenImage)
{
    CIniStore store;
    ASSERT_EQ(store.NewFile(FALSE), 0);
    FillSmall(store, 0);
    Bytes image = Build(store, 0);
    ASSERT_EQ(image.size(), 24 + kSmallBody.size());
    // The first two bytes are the header size 24, the next two the magic, and the last four the
    // CRC in little-endian order.
    const Bytes header = {24, 0, 0x2A, 0x10, 0x9B, 0x3E, 0x0A, 0x83};
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), header);
    EXPECT_EQ(Bytes(image.begin() + 24, image.end()), kSmallBody); // bytes 8..23 hold tick counts
    EXPECT_EQ(image[4] | image[5] << 8 | image[6] << 16 | (uint32_t)image[7] << 24, kSmallCrc);
    EXPECT_TRUE(CIniStore::VerifyImage(image.data(), (int32_t)image.size()));

    // No sections: the header alone, with the CRC of nothing.
    CIniStore empty;
    empty.NewFile(FALSE);
    Bytes alone = Build(empty, 0);
    ASSERT_EQ(alone.size(), 24u);
    EXPECT_EQ(Bytes(alone.begin(), alone.begin() + 8), (Bytes{24, 0, 0x2A, 0x10, 0, 0, 0, 0}));
}

TEST(IniStore, VerifyImageChecksTheHeaderCrc)
{
    Bytes image = {24, 0, 0x2A, 0x10, 0x26, 0x39, 0xF4, 0xCB}; // CRC-32 of "123456789"
    // Bytes 8 to 23 get an arbitrary filler. The checksum still matches, so it covers only what
    // follows the header.
    image.resize(24, 0x77);
    for (char c : std::string("123456789"))
        image.push_back((BYTE)c);
    EXPECT_TRUE(CIniStore::VerifyImage(image.data(), (int32_t)image.size()));
    image.back() ^= 1;
    EXPECT_FALSE(CIniStore::VerifyImage(image.data(), (int32_t)image.size()));
    image[2] = 0x2B; // no magic: no header, no check
    EXPECT_TRUE(CIniStore::VerifyImage(image.data(), (int32_t)image.size()));
    // With 8 of the 24 bytes present this does not count as a header, so its checksum is not
    // looked at.
    const Bytes shortHeader = {24, 0, 0x2A, 0x10, 1, 2, 3, 4};
    EXPECT_TRUE(CIniStore::VerifyImage(shortHeader.data(), (int32_t)shortHeader.size()));

    // A changed byte after the header: -10 and nothing added.
    CIniStore writer;
    writer.NewFile(FALSE);
    FillSmall(writer, 0);
    Bytes good = Build(writer, 0);
    // Offset 30 is byte 6 of the first record, its line feed. The records would still be laid out
    // correctly, so the checksum has to notice the change.
    good[30] ^= 0x20;
    CIniStore store;
    EXPECT_EQ(store.LoadFromMemory(MallocCopy(good), (int32_t)good.size(), u"mem"), -10);
    EXPECT_EQ(store.m_Files.m_nSize, 0);
    EXPECT_EQ(store.m_Sections.m_nSize, 0);
}

TEST(IniStore, BuildAndParseRoundTrip)
{
    CIniStore writer;
    writer.NewFile(FALSE);
    writer.NewFile(FALSE);
    FillSmall(writer, 0);
    int32_t dup = writer.AddSection(1, "dup", 16);
    writer.SetRaw(dup, "x", "1");
    writer.SetRaw(dup, "x", "2");
    writer.SetRaw(dup, "", "empty key");
    writer.SetRaw(dup, "v", "");
    writer.AddSection(1, "dup", 16);
    // This section joins file 0 after those of file 1, so the sections of one file are not
    // adjacent in the list. Building has to pick them by file and keep their order.
    writer.SetRaw(writer.AddSection(0, "late", 16), "in", "file 0");

    CIniStore reader;
    Bytes image1 = Build(writer, 1);
    ASSERT_EQ(reader.LoadFromMemory(MallocCopy(image1), (int32_t)image1.size(), u"mem"), 0);
    const std::vector<std::pair<std::string, std::vector<Entry>>> file1 = {
        {"dup", {{"x", "1"}, {"x", "2"}, {"", "empty key"}, {"v", ""}}},
        {"dup", {}},
    };
    EXPECT_EQ(Dump(reader), file1);
    EXPECT_EQ(reader.GetInt(0, "x", 0), 1);

    Bytes image0 = Build(writer, 0);
    ASSERT_EQ(reader.LoadFromMemory(MallocCopy(image0), (int32_t)image0.size(), u"mem"), 1);
    // Two sections from the first load and three from this one: "a", "abc" and "late". Loading
    // adds to a store and does not replace its contents.
    EXPECT_EQ(reader.m_Sections.m_nSize, 5);
    EXPECT_EQ(Entries(reader.FindSection("late")), (std::vector<Entry>{{"in", "file 0"}}));
    EXPECT_EQ(Entries(reader.FindSection("abc")), (std::vector<Entry>{{"key", "value1"}, {"kk", "v"}}));
    EXPECT_EQ(std::u16string(reader.m_Files.m_pData[1]->m_szPath.m_pData), u"mem");

    // A loaded file builds back to the same bytes.
    Bytes again = Build(reader, 1);
    // The comparison starts after the header, whose tick counts may differ between two builds.
    EXPECT_EQ(Bytes(again.begin() + 24, again.end()), Bytes(image0.begin() + 24, image0.end()));
}

TEST(IniStore, SaveAndLoadPlainAndScrambled)
{
    TempDir dir;
    for (BOOL scramble : {FALSE, TRUE})
    {
        std::u16string path = dir.File(scramble ? "s.ino" : "p.ino");
        CIniStore writer;
        writer.NewFile(scramble);
        FillSmall(writer, 0);
        ASSERT_EQ(writer.Save(0, path.c_str()), 1);
        EXPECT_FALSE(Exists(path + u".tmp"));

        Bytes raw = ReadBytes(path);
        ASSERT_EQ(raw.size(), 24 + kSmallBody.size());
        const char* key = writer.GetKey();
        size_t keyLength = std::strlen(key);
        ASSERT_EQ(keyLength, 73u);
        Bytes plain = raw;
        // Scrambling is an XOR with the repeated key from the first byte of the file, header
        // included. Undoing it here by hand checks the bytes on disk independently of the store's
        // own code.
        if (scramble)
        {
            for (size_t i = 0; i < plain.size(); ++i)
                plain[i] ^= (BYTE)key[i % keyLength];
        }
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 8),
                  (Bytes{24, 0, 0x2A, 0x10, 0x9B, 0x3E, 0x0A, 0x83}));
        EXPECT_EQ(Bytes(plain.begin() + 24, plain.end()), kSmallBody);

        CIniStore reader;
        // The file does not say whether it is scrambled, so the flag has to be right before
        // loading.
        reader.SetScramble(scramble);
        ASSERT_EQ(reader.Load(path.c_str()), 0);
        EXPECT_EQ(Dump(reader), Dump(writer));
        EXPECT_EQ(std::u16string(reader.m_Files.m_pData[0]->m_szPath.m_pData), path);

        // The wrong flag shows no header and yields nothing usable, without harm.
        CIniStore wrong;
        wrong.SetScramble(!scramble);
        wrong.Load(path.c_str());
        EXPECT_EQ(wrong.FindSection("a"), nullptr);
        EXPECT_EQ(wrong.FindSection("abc"), nullptr);
    }
}

TEST(IniStore, ScramblingAndKeys)
{
    CIniStore store;
    EXPECT_STREQ(store.GetKey(), CIniStore::GetBuiltInKey());
    // Characters are limited to visible ASCII without the space.
    for (const char* p = store.GetKey(); *p != 0; ++p)
        EXPECT_TRUE(*p > ' ' && *p < 127);

    Bytes zeros(200, 0);
    EXPECT_TRUE(store.Scramble(zeros.data(), (int32_t)zeros.size())); // flag off: unchanged
    EXPECT_EQ(zeros, Bytes(200, 0));
    store.SetScramble(TRUE);
    EXPECT_FALSE(store.Scramble(nullptr, 4));
    EXPECT_FALSE(store.Scramble(zeros.data(), 0));
    store.SetKey("abc");
    // XOR over zeros lays the key stream bare: seven bytes give "abcabca", and the eighth stays 0
    // because it is beyond the given size.
    ASSERT_TRUE(store.Scramble(zeros.data(), 7));
    EXPECT_EQ(Bytes(zeros.begin(), zeros.begin() + 8), (Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 0}));
    // The same XOR a second time restores the data, provided that the key has not changed in
    // between.
    ASSERT_TRUE(store.Unscramble(zeros.data(), 7));
    EXPECT_EQ(zeros, Bytes(200, 0));
    store.SetKey("");
    ASSERT_TRUE(store.Scramble(zeros.data(), 7));
    EXPECT_EQ(zeros, Bytes(200, 0));
    std::string longKey(300, 'k');
    store.SetKey(longKey.c_str());
    // Longer keys are cut to 129 characters without an error.
    EXPECT_EQ(std::strlen(store.GetKey()), 129u);

    // The default key is a setting: later stores take it; null brings the built-in one back.
    CIniStore::SetDefaultKey("from a setting");
    // A store picks up the default key when it is constructed. Resetting the default on the next
    // line therefore leaves this store's key alone.
    CIniStore configured;
    CIniStore::SetDefaultKey(nullptr);
    CIniStore restored;
    EXPECT_STREQ(configured.GetKey(), "from a setting");
    EXPECT_STREQ(restored.GetKey(), CIniStore::GetBuiltInKey());
    EXPECT_STREQ(CIniStore::GetDefaultKey(), CIniStore::GetBuiltInKey());
}

TEST(IniStore, MalformedImagesStopTheWalk)
{
    auto section = [](const std::string& name) {
        Bytes r = {0, 0};
        for (char c : "[" + name + "]")
            r.push_back((BYTE)c);
        r.push_back(0);
        r.push_back('\n');
        if (r.size() % 2)
            r.push_back(0);
        // Only the low length byte is filled in, which is enough as long as the names here keep a
        // record under 256 bytes.
        r[0] = (BYTE)r.size();
        return r;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Bytes a = section("a");
    const Bytes kv = {8, 0, 'k', 0, 'v', 0, '\n', 0};
    struct Case
    {
        const char* what;
        Bytes image;
        std::vector<std::pair<std::string, std::vector<Entry>>> expected;
    };
    // The first bad record ends the walk and what was read before it stays. Good records after it
    // are dropped and not attached to the last section: with length 0, the second k=v is lost. A
    // well-formed but meaningless record ahead of the first section is the exception and is
    // stepped over. A key starting with [ is taken for a section name without its closing bracket,
    // so it ends the walk too.
    const Case cases[] = {
        {"well formed", join({a, kv}), {{"a", {{"k", "v"}}}}},
        {"length 0", join({a, kv, {0, 0, 'x', 0}, kv}), {{"a", {{"k", "v"}}}}},
        {"length 1", join({a, {1, 0}, kv}), {{"a", {}}}},
        {"length 2", join({a, kv, {2, 0}}), {{"a", {{"k", "v"}}}}},
        {"past the end", join({a, kv, {20, 0, 'k', 0, 'v', 0}}), {{"a", {{"k", "v"}}}}},
        {"lone odd byte", join({a, kv, {9}}), {{"a", {{"k", "v"}}}}},
        {"section without ] ", join({a, kv, {6, 0, '[', 'b', 0, '\n'}, kv}), {{"a", {{"k", "v"}}}}},
        {"section without NUL", join({a, kv, {6, 0, '[', 'b', ']', '\n'}}), {{"a", {{"k", "v"}}}}},
        {"bare [", join({{3, 0, '['}, a}), {}},
        {"entry without NULs", join({a, {6, 0, 'k', 'v', '\n', 'x'}, kv}), {{"a", {}}}},
        {"entry with one NUL", join({a, kv, {6, 0, 'k', 0, 'v', '\n'}}), {{"a", {{"k", "v"}}}}},
        {"key starting with [", join({a, {8, 0, '[', 'k', 0, 'v', 0, '\n'}, kv}), {{"a", {}}}},
        {"junk before the first section", join({{4, 0, 'x', 'y'}, a, kv}), {{"a", {{"k", "v"}}}}},
        {"empty name", join({section(""), kv}), {{"", {{"k", "v"}}}}},
        {"header only, cut short", {24, 0, 0x2A, 0x10, 0, 0}, {}},
        {"single byte", {'['}, {}},
    };
    for (const Case& c : cases)
    {
        CIniStore store;
        // Damage is not an error: the load still adds a file and returns its index, even when no
        // section was found. None of these images has a complete header, so no checksum comes into
        // play.
        int32_t file = store.LoadFromMemory(MallocCopy(c.image), (int32_t)c.image.size(), u"mem");
        EXPECT_EQ(file, 0) << c.what;
        EXPECT_EQ(Dump(store), c.expected) << c.what;
        // A lookup that fails walks all records of a section, so it would run into any damaged
        // tail left inside the section's bounds.
        for (const CIniSection* s : store.m_Sections)
            EXPECT_EQ(s->FindValue("missing"), nullptr) << c.what;
    }
}

// A section record's u16 length must hold "[" name "]" NUL LF and the pad byte.
TEST(IniStore, EverySectionNameFitsTheRecordItIsWrittenTo)
{
    // A name of n characters needs n + 6 bytes before padding. The longest is 65528, which gives
    // 65534; one more gives 65535, and padding that to 65536 would overflow the 16-bit length.
    const std::string longest(CIniSection::MAX_NAME_LENGTH, 'n');
    const std::string tooLong = longest + "n";
    CIniStore writer;
    writer.NewFile(FALSE);
    EXPECT_EQ(writer.AddSection(0, tooLong.c_str(), 0), -2);
    int32_t section = writer.AddSection(0, longest.c_str(), 0);
    ASSERT_GE(section, 0);
    writer.SetRaw(section, "k", "v");
    Bytes image = Build(writer, 0);
    // The first record follows the 24-byte header, and 0xFFFE is the largest even length that 16
    // bits can hold.
    ASSERT_EQ(image[24] | image[25] << 8, 0xFFFE);
    CIniStore reader;
    ASSERT_EQ(reader.LoadFromMemory(MallocCopy(image), (int32_t)image.size(), u"mem"), 0);
    EXPECT_EQ(Dump(reader), Dump(writer));

    // A file's record may hold a name one longer (no pad, no line feed): it could not be written back.
    Bytes record = {0xFF, 0xFF, '['};
    record.insert(record.end(), tooLong.begin(), tooLong.end());
    record.push_back(']');
    record.push_back(0);
    record.push_back('\n');
    ASSERT_EQ(record.size(), 0xFFFFu);
    record.insert(record.end(), {8, 0, 'k', 0, 'v', 0, '\n', 0});
    CIniStore loaded;
    ASSERT_EQ(loaded.LoadFromMemory(MallocCopy(record), (int32_t)record.size(), u"mem"), 0);
    // The oversized section ends the walk as a malformed record does, so the entry after it is not
    // loaded either.
    EXPECT_EQ(loaded.m_Sections.m_nSize, 0);
}

TEST(IniStore, LoadErrors)
{
    TempDir dir;
    CIniStore store;
    EXPECT_EQ(store.Load(dir.File("missing.ino").c_str()), -3);
    std::u16string empty = dir.File("empty.ino");
    WriteBytes(empty, {});
    // An empty file and a short read give the same code, while a missing file has its own.
    EXPECT_EQ(store.Load(empty.c_str()), -5);

    CIniStore writer;
    writer.NewFile(FALSE);
    FillSmall(writer, 0);
    std::u16string good = dir.File("good.ino");
    ASSERT_EQ(writer.Save(0, good.c_str()), 1);
    {
        Faults faults;
        faults.shortReads = 1;
        // The inner block limits the fault to this one load. The file itself is intact and loads
        // further down.
        FaultScope scope(faults);
        EXPECT_EQ(store.Load(good.c_str()), -5);
    }
    std::u16string bad = dir.File("bad.ino");
    Bytes bytes = ReadBytes(good);
    bytes.back() ^= 0xFF;
    WriteBytes(bad, bytes);
    EXPECT_EQ(store.Load(bad.c_str()), -10);
    // None of the failed loads may leave a file entry behind, or the good load below would not get
    // index 0.
    EXPECT_EQ(store.m_Files.m_nSize, 0);
    EXPECT_EQ(store.m_Sections.m_nSize, 0);
    EXPECT_EQ(store.Load(good.c_str()), 0);

    EXPECT_EQ(store.LoadFromMemory(nullptr, 10, u"mem"), -1);
    // A refused block is still taken over, so a caller must not free it after an error.
    EXPECT_EQ(store.LoadFromMemory(std::malloc(8), 0, u"mem"), -1); // freed all the same
    EXPECT_EQ(store.m_Files.m_nSize, 1);
}

TEST(IniStore, SaveReplacesTheOldFileOnlyWhenTheNewOneIsCompleteAndLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        Faults faults;
        int32_t result;
        int sleeps; // a second between the two tries, none after the last
    };
    // A save makes at most two tries to create and write the temporary file, and the last failure
    // decides the code. With one create and one write fault, the first try fails to create, the
    // second fails to write, and the result is -2. A failed rename is not retried and gives -10.
    const Case cases[] = {
        {"clean", {}, 1, 0},
        {"create fails once", {.createFailures = 1}, 1, 1},
        {"create fails twice", {.createFailures = 2}, -1, 1},
        {"partial write, then a good one", {.writeFailures = 1}, 1, 1},
        {"create and write fail once each", {.createFailures = 1, .writeFailures = 1}, -2, 1},
        {"write fails twice", {.writeFailures = 2}, -2, 1},
        {"rename fails", {.renameFails = true}, -10, 0},
    };
    TempDir dir;
    CIniStore oldStore;
    oldStore.NewFile(FALSE);
    oldStore.SetRaw(oldStore.AddSection(0, "old", 64), "o", "1");
    CIniStore store;
    store.NewFile(TRUE);
    FillSmall(store, 0);
    for (const Case& c : cases)
    {
        std::u16string path = dir.File("state.ino");
        std::u16string tmp = path + u".tmp";
        // Clears away what an earlier case may have left, so that each one is judged by itself.
        // Removing a file that does not exist is not an error.
        std::filesystem::remove(SysUtf16ToUtf8(tmp));
        // Written with the normal operations before the faults begin. It also restores the old
        // content after a case that replaced it.
        ASSERT_EQ(oldStore.Save(0, path.c_str()), 1);
        Bytes before = ReadBytes(path);
        {
            FaultScope scope(c.faults);
            testing::internal::CaptureStderr();
            EXPECT_EQ(store.Save(0, path.c_str()), c.result) << c.what;
            // A failure is told in one line that names the file.
            std::string err = testing::internal::GetCapturedStderr();
            // rfind with position 0 can match only at the start, so this asks whether the message
            // begins with the path. A successful save must not print such a line.
            EXPECT_EQ(err.rfind("could not save " + SysUtf16ToUtf8(path) + ": ", 0) == 0, c.result != 1)
                << c.what << ": " << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.result != 1 ? 1 : 0) << c.what;
            EXPECT_EQ(g_faults.sleeps, c.sleeps) << c.what;
            // The target itself is never opened for creation, so it keeps its old content until
            // the rename.
            for (const std::string& created : g_faults.created)
                EXPECT_EQ(created, SysUtf16ToUtf8(tmp)) << c.what;
        }
        EXPECT_FALSE(Exists(tmp)) << c.what;
        CIniStore reader;
        // The saved store was created with scrambling on, so the reader needs the same flag.
        reader.SetScramble(TRUE);
        if (c.result == 1)
        {
            ASSERT_EQ(reader.Load(path.c_str()), 0) << c.what;
            EXPECT_EQ(Dump(reader), Dump(store)) << c.what;
        }
        else
        {
            // The comparison is byte by byte, since a failed save must not touch the old file at
            // all.
            EXPECT_EQ(ReadBytes(path), before) << c.what;
        }
    }
}

TEST(IniStore, SectionsFilesAndFilter)
{
    CIniStore store;
    EXPECT_EQ(store.AddSection(0, "x", 16), -2); // no file yet
    ASSERT_EQ(store.NewFile(FALSE), 0);
    ASSERT_EQ(store.NewFile(FALSE), 1);
    EXPECT_EQ(std::u16string(store.m_Files.m_pData[0]->m_szPath.m_pData), u"newfile.ino");
    EXPECT_EQ(store.AddSection(2, "x", 16), -2);
    EXPECT_EQ(store.AddSection(-1, "x", 16), -2);
    EXPECT_EQ(store.AddSection(0, nullptr, 16), -2);
    EXPECT_EQ(store.CopySection(0, nullptr, "x", 16), -2);

    ASSERT_EQ(store.AddSection(0, "ab", 0), 0);
    // Indices run over the sections of all files together, so the same name can appear once per
    // file without a clash.
    ASSERT_EQ(store.AddSection(1, "ab", 0), 1);
    ASSERT_EQ(store.AddSection(1, "only1", 0), 2);
    // A writable section starts with its own name record: u16 (name + 3, even), name, NUL, pad.
    const CIniSection* ab = store.GetSection(0);
    EXPECT_EQ(Bytes(ab->m_pBlock, ab->m_pBlock + 6), (Bytes{6, 0, 'a', 'b', 0, 0}));
    EXPECT_EQ(ab->m_pFirst, ab->m_pBlock + 6);
    EXPECT_GE(ab->m_nCapacity, 18 - 6);

    store.SetInt(0, "n", 0);
    store.SetInt(1, "n", 1);
    EXPECT_EQ(store.FindSectionIndex("ab"), 0); // the first across files
    EXPECT_EQ(store.FindSectionIndex("AB"), -1);
    EXPECT_FALSE(store.SetFileFilter(2));
    // The filter hides sections of other files from name lookup, GetSection, enumeration and
    // removal. Values addressed by index stay reachable, and indices keep their meaning.
    ASSERT_TRUE(store.SetFileFilter(1));
    EXPECT_EQ(store.FindSectionIndex("ab"), 1);
    EXPECT_EQ(store.GetSection(0), nullptr);
    EXPECT_EQ(store.GetInt(0, "n", -1), 0); // by index, the filter does not apply
    EXPECT_EQ(store.SetInt(0, "m", 5), 1);
    CWString name;
    EXPECT_EQ(store.FirstSectionName(&name), 1);
    EXPECT_EQ(std::u16string(name.m_pData), u"ab");
    // Takes the index returned by the previous call and goes on from there, or returns -1 when no
    // visible section is left.
    EXPECT_EQ(store.NextSectionName(1, &name), 2);
    EXPECT_EQ(std::u16string(name.m_pData), u"only1");
    EXPECT_EQ(store.NextSectionName(2, &name), -1);
    EXPECT_FALSE(store.RemoveSection(0)); // hidden
    ASSERT_TRUE(store.SetFileFilter(-1));

    // By-index operations on a missing index.
    EXPECT_EQ(store.GetInt(9, "n", 42), 42);
    EXPECT_EQ(store.FindValue(-1, "n"), nullptr);
    CWString untouched(u"u");
    EXPECT_FALSE(store.GetString(9, "n", &untouched));
    EXPECT_EQ(store.GetBinary(9, "n", nullptr, 0), -1);
    EXPECT_EQ(store.SetInt(9, "n", 1), -1);
    // The key is checked before the index, so a null key gives -4 even where the section does not
    // exist either.
    EXPECT_EQ(store.SetInt(9, nullptr, 1), -4);
    EXPECT_EQ(store.SetBinary(0, "b", nullptr, 1), -4);
    EXPECT_EQ(store.RemoveKey(9, "n"), -1);

    // A copy holds the source's entries in order, under a new name or the source's.
    int32_t copy = store.CopySection(1, store.GetSection(0), "copy", 0);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Entries(store.GetSection(copy)), (std::vector<Entry>{{"n", "0"}, {"m", "5"}}));
    EXPECT_EQ(store.GetSection(copy)->m_nFile, 1);
    // Without a name of its own, the copy takes the source's name, even though that name then
    // exists twice.
    int32_t same = store.CopySection(0, store.GetSection(2), nullptr, 0);
    EXPECT_STREQ(store.GetSection(same)->m_pName, "only1");

    EXPECT_TRUE(store.RemoveSection(0));
    // Removal closes the gap, so indices held by a caller for later sections are off by one
    // afterwards.
    EXPECT_EQ(store.FindSectionIndex("ab"), 0); // the later one moved down
    EXPECT_EQ(store.GetInt(0, "n", -1), 1);
    EXPECT_EQ(store.Clear(), 1);
    EXPECT_EQ(store.m_Sections.m_nSize, 0);
    EXPECT_EQ(store.m_Files.m_nSize, 0);
}

TEST(IniStore, CloneFileCopiesWhatTheSourceShows)
{
    CIniStore source;
    source.NewFile(FALSE);
    source.NewFile(TRUE); // scrambling on for the whole source store
    source.SetRaw(source.AddSection(0, "zero", 0), "z", "0");
    source.SetRaw(source.AddSection(1, "one", 0), "o", "1");
    // The filter decides what gets cloned: "zero" stays behind because it belongs to file 0.
    source.SetFileFilter(1);

    CIniStore target;
    target.NewFile(FALSE);
    int32_t clone = target.CloneFile(&source, 0);
    // The clone becomes a new file in the target, after the one already there, and its sections
    // are renumbered to that file.
    EXPECT_EQ(clone, 1);
    EXPECT_EQ(target.m_nFileFilter, -1);
    // The scrambling flag belongs to a store and not to a file, so cloning switches it on for the
    // whole target.
    EXPECT_TRUE(target.GetScramble());
    ASSERT_EQ(target.m_Sections.m_nSize, 1);
    EXPECT_STREQ(target.GetSection(0)->m_pName, "one");
    EXPECT_EQ(target.GetSection(0)->m_nFile, 1);
    EXPECT_TRUE(target.GetSection(0)->m_bWritable);
    EXPECT_EQ(target.SetRaw(0, "added", "x"), 1);
    // The added entry appears in the target alone, which shows that the clone has its own copy of
    // the records.
    EXPECT_EQ(Entries(target.GetSection(0)), (std::vector<Entry>{{"o", "1"}, {"added", "x"}}));
    EXPECT_EQ(Entries(source.GetSection(1)), (std::vector<Entry>{{"o", "1"}}));
}

namespace
{
// What a lookup by name must give: the first visible section whose name matches exactly.
int32_t ScanFor(const CIniStore& store, const char* name)
{
    for (int32_t i = 0; i < store.m_Sections.m_nSize; ++i)
    {
        const CIniSection* s = store.m_Sections.m_pData[i];
        if ((store.m_nFileFilter < 0 || s->m_nFile == store.m_nFileFilter) &&
            std::strcmp(s->m_pName, name) == 0)
            return i;
    }
    return -1;
}
} // namespace

TEST(IniStore, LookupsByNameMatchAScanThroughAddsRemovesFiltersAndLoads)
{
    // "gv_u" and "15xa" share a hash: the index must compare the names.
    const std::vector<std::string> names = {"main", "Main", "MAIN", "main ",   "mai",  "",
                                            "a",    "b",    "dup",  "x_field", "gv_u", "15xa"};
    CIniStore store;
    store.NewFile(FALSE);
    store.NewFile(FALSE);
    auto checkAll = [&](const char* step) {
        SCOPED_TRACE(step);
        // Both files have to exist before this runs, because a filter for an unknown file is
        // refused.
        for (int32_t filter : {-1, 0, 1})
        {
            ASSERT_TRUE(store.SetFileFilter(filter));
            for (const std::string& name : names)
            {
                SCOPED_TRACE("filter " + std::to_string(filter) + " name '" + name + "'");
                int32_t expected = ScanFor(store, name.c_str());
                EXPECT_EQ(store.FindSectionIndex(name.c_str()), expected);
                EXPECT_EQ(store.FindSection(name.c_str()),
                          expected < 0 ? nullptr : store.m_Sections.m_pData[expected]);
            }
        }
        // Puts the store back to showing all files, which the steps between the checks rely on.
        ASSERT_TRUE(store.SetFileFilter(-1));
    };
    checkAll("empty");

    // Duplicates in both files, some hidden behind the filter, enough sections to grow the index.
    const char* cycle[] = {"dup", "main", "a", "Main", "dup", "", "b", "dup", "mai"};
    for (int i = 0; i < 300; ++i)
    {
        // Each seventh section takes a name from the cycle: 0 is "dup", 7 is "main" and 14 is "a".
        // The others get a unique name such as "s299".
        const char* name = i % 7 == 0 ? cycle[(i / 7) % 9] : nullptr;
        std::string filler = "s" + std::to_string(i);
        ASSERT_GE(store.AddSection(i % 3 == 0 ? 1 : 0, name ? name : filler.c_str(), 0), 0);
    }
    EXPECT_EQ(store.FindSectionIndex("s299"), 299);
    EXPECT_EQ(store.FindSectionIndex("s7"), -1); // named from the cycle instead
    ASSERT_GE(store.AddSection(0, "gv_u", 0), 0);
    // "gv_u" is now in the index and "15xa" is not, so a match by hash alone would return the
    // wrong section here.
    EXPECT_EQ(store.FindSectionIndex("15xa"), -1);
    checkAll("after adds");

    // Removals shift every later index; remove firsts of duplicates and a hidden one.
    for (const char* name : {"dup", "main", "dup", "s1"})
    {
        // The position is looked up anew each time. The second "dup" in the list thus removes what
        // was a later duplicate and has since become the first.
        int32_t at = ScanFor(store, name);
        ASSERT_GE(at, 0);
        ASSERT_TRUE(store.RemoveSection(at));
        // Each removed section lies before "s299", so its index drops by one per round, from 299
        // to 295.
        EXPECT_EQ(store.FindSectionIndex("s299"), ScanFor(store, "s299"));
    }
    checkAll("after removals");

    // A copy appended later loses to the earlier section of the same name.
    ASSERT_GE(store.CopySection(0, store.GetSection(0), "a", 0), 0);
    ASSERT_GE(store.AddSection(1, "MAIN", 0), 0);
    ASSERT_GE(store.AddSection(1, "15xa", 0), 0);
    checkAll("after copies");

    // A loaded image adds its sections after the others; a cleared store finds nothing, then refills.
    CIniStore source;
    source.NewFile(FALSE);
    for (const char* name : {"main", "x_field", "main", "b"})
        source.AddSection(0, name, 0);
    Bytes image = Build(source, 0);
    // The image becomes a third file, so its sections show only when no filter is set. "x_field"
    // is found for the first time here.
    ASSERT_GE(store.LoadFromMemory(MallocCopy(image), (int32_t)image.size(), u"more"), 0);
    checkAll("after a load");
    EXPECT_EQ(store.Clear(), 1);
    EXPECT_EQ(store.FindSectionIndex("main"), -1);
    // Clearing removed the files as well, and checkAll needs files 0 and 1 for its filters.
    store.NewFile(FALSE);
    store.NewFile(FALSE);
    ASSERT_GE(store.LoadFromMemory(MallocCopy(image), (int32_t)image.size(), u"again"), 0);
    // Positions start from 0 again, and of the two "main" sections in the image the first one
    // wins.
    EXPECT_EQ(store.FindSectionIndex("main"), 0);
    EXPECT_EQ(store.FindSectionIndex("x_field"), 1);
    checkAll("after clearing and loading again");
}
