/*
 * Packs small archives, opens them through CResourceArchive and checks what comes back: entry
 * bytes, sizes, id and name lookups, header fields, refusals and retries. File reads pass through
 * a seam that counts them and can make them fail, while hooks record sleeps and fatal reports, so
 * a test checks not only the answer but also what it cost. The fixture installs the seams before a
 * test and removes them afterwards. The usual path is that WriteStandard builds a file, Open takes
 * it in, and Read fetches an entry into memory that the caller must free.
 */
#include "core/resources/CResourceArchive.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysRegistry.h"
#include "platform/system/SysState.h"
#include "platform/system/SysTime.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <zlib.h>

namespace
{
// What the platform seams saw; reset for every test.
int g_nSleeps = 0;
// Counts every call of the seam, failed ones included, so a test can compare it before and after a
// call to prove that nothing was read.
int g_nReads = 0;
int g_nFailReads = 0;      // the next reads that fail; -1: all of them
bool g_bShortFail = false; // a failing read delivers all but one byte instead of an error
std::vector<std::u16string> g_Reports;

// Stands in for the platform's read. While g_nFailReads is not 0 a call fails, and a positive
// count goes down by one each time; -1 is never decremented, so it fails until a test resets it.
int64_t SeamRead(SYSFILE file, void* buffer, size_t count)
{
    ++g_nReads;
    if (g_nFailReads != 0)
    {
        if (g_nFailReads > 0)
            --g_nFailReads;
        // Without the count check a request for 0 bytes would wrap count - 1 to the largest
        // size_t.
        if (g_bShortFail && count > 0)
            return SysDefaultFileOps().pfnRead(file, buffer, count - 1);
        return -1;
    }
    return SysDefaultFileOps().pfnRead(file, buffer, count);
}

// Starts from the default table and swaps only the read, so the other file operations keep their
// real behaviour.
SSysFileOps MakeSeamOps()
{
    SSysFileOps ops = SysDefaultFileOps();
    ops.pfnRead = SeamRead;
    return ops;
}
// Lives as long as the program, so the pointer given to SysSetFileOps in SetUp stays valid through
// every test.
const SSysFileOps g_SeamOps = MakeSeamOps();

// One entry of the standard archive; its bytes are not listed, because TestBytes(id, size) gives
// the same ones when packing and when comparing.
struct SEntrySpec
{
    DWORD id;
    const char16_t* name;
    const char16_t* type;
    size_t size;
};

// Given out of order on purpose; the writer sorts them.
const SEntrySpec kEntries[] = {
    {0x80000001u, u"high.ebm", u"EBM", 3000}, {5, u"main.ino", u"INO", 40},
    {0xFFFFFFFFu, u"last.wav", u"WAV", 1},    {1000, u"b.png", u"PNG", 70000},
    {0x80000000u, u"mid.ebm", u"EBM", 257},   {7, u"b.png", u"EBM", 999},
};

// Shared setup for the archive tests: hooks, a registry of its own, a test directory and helpers
// to pack and read.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysSetFileOps(&g_SeamOps);
        // Each wait must be 100 ms; the hook only counts it, so a test can tell how many retries
        // took place.
        SysSetSleepHook([](DWORD ms) {
            EXPECT_EQ(ms, 100u);
            ++g_nSleeps;
        });
        // A null text is recorded as "(null)", since a std::u16string must not be built from a
        // null pointer.
        SysSetFatalSink([](const WCHAR* text) { g_Reports.push_back(text ? text : u"(null)"); });
        // The previous store is kept so that TearDown can put it back.
        m_pOldStore = SysRegSetStore(&m_Registry);
        g_nSleeps = g_nReads = g_nFailReads = 0;
        g_bShortFail = false;
        g_Reports.clear();
    }

    // Runs before the members are destroyed, so the registry no longer points at m_Registry when
    // that object goes away.
    void TearDown() override
    {
        SysSetFileOps(nullptr);
        SysSetSleepHook(nullptr);
        SysSetFatalSink(nullptr);
        SysRegSetStore(m_pOldStore);
    }

    // The device as the retry budget sees it, through its registry: the system version and platform
    // type, and the owner settings of the current user.
    void SetDevice(DWORD major, const WCHAR* platform, const std::vector<BYTE>& ownerValue)
    {
        ASSERT_TRUE(SysSetVersion(major, 1));
        ASSERT_TRUE(SysSetPlatformType(platform));
        HKEY key;
        ASSERT_EQ(SysRegCreateKey(HKEY_CURRENT_USER, u"ControlPanel\\Owner", &key, nullptr), SYSREG_OK);
        ASSERT_EQ(SysRegSetValue(key, u"PowrPass", 3, ownerValue.data(), (DWORD)ownerValue.size()),
                  SYSREG_OK);
        SysRegCloseKey(key);
    }

    CSysMemoryRegistry m_Registry;
    CSysRegistryStore* m_pOldStore = nullptr;

    // Packs kEntries into the file "name" and returns its path.
    std::u16string WriteStandard(const std::string& name = "a.arc")
    {
        CArchiveWriter writer;
        // EXPECT is used here because ASSERT needs a function that returns void, and this one
        // returns the path.
        EXPECT_EQ(writer.SetTitle(u"Test archive"), S_OK);
        writer.SetHeaderDword(0x01020304u);
        writer.SetHeaderQword(0x1122334455667788ull);
        for (const SEntrySpec& e : kEntries)
        {
            std::vector<BYTE> data = TestBytes(e.id, e.size);
            EXPECT_EQ(writer.AddEntry(e.id, e.name, e.type, data.data(), data.size()), S_OK);
        }
        std::u16string path = m_Dir.WidePath(name);
        EXPECT_EQ(writer.WriteFile(path.c_str()), S_OK);
        return path;
    }

    // Reads an id into a new buffer; empty when the read fails.
    static std::vector<BYTE> Read(CResourceArchive& archive, DWORD id, bool* pOk = nullptr)
    {
        // A null pointer and a size of 0 ask the archive to allocate the buffer itself; it comes
        // back owned by the caller and is released with std::free.
        void* data = nullptr;
        DWORD size = 0;
        bool ok = archive.ReadById(id, &data, &size);
        if (pOk)
            *pOk = ok;
        std::vector<BYTE> bytes;
        if (ok)
        {
            bytes.assign((BYTE*)data, (BYTE*)data + size);
            std::free(data);
        }
        else
        {
            // A failed read must hand out neither a buffer nor a size, so the caller has nothing
            // to free.
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
        }
        return bytes;
    }

    CTestDir m_Dir;
};

// The ids lie on both sides of 0x80000000. A signed comparison would put 0x80000000 before 5,
// which would break both the order and a search that relies on it.
TEST_F(ArchiveTest, DeliversEveryEntryExactlyInUnsignedIdOrder)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    EXPECT_TRUE(archive.IsOpen());

    for (const SEntrySpec& e : kEntries)
    {
        bool ok = false;
        EXPECT_EQ(Read(archive, e.id, &ok), TestBytes(e.id, e.size)) << std::hex << e.id;
        EXPECT_TRUE(ok);
    }
    // Both start at 1, which is neither expected value, so the checks pass only if the call writes
    // them.
    DWORD minId = 1, maxId = 1;
    EXPECT_TRUE(archive.GetIdRange(&minId, &maxId));
    EXPECT_EQ(minId, 5u);
    EXPECT_EQ(maxId, 0xFFFFFFFFu);

    // Position in this list is the index that the archive must report, for example 1000 at index 2
    // and 0x80000000 at index 3.
    const DWORD sorted[] = {5, 7, 1000, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(archive.GetEntryId(i), sorted[i]);
        EXPECT_EQ(archive.FindIndexByIdLocked(sorted[i]), i);
    }
    EXPECT_EQ(archive.GetEntryId(6), 0xFFFFFFFFu);
    EXPECT_EQ(archive.GetEntryId(-1), 0xFFFFFFFFu);
    EXPECT_EQ(archive.GetStoredCount(), 6u);
}

TEST_F(ArchiveTest, SizeQueryAndCallerBuffer)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    const DWORD id = 1000;
    const std::vector<BYTE> expected = TestBytes(id, 70000);

    // Taken after Open, so the later comparison covers only the two size queries.
    int reads = g_nReads;
    DWORD size = 0;
    // A null data argument turns ReadById into a size query: it succeeds, fills in the unpacked
    // size and delivers no bytes.
    EXPECT_TRUE(archive.ReadById(id, nullptr, &size));
    EXPECT_EQ(size, 70000u);
    // A stored deflate block holds at most 65535 bytes, so 70000 bytes need two. The framing is 2
    // bytes of zlib header, 2 x 5 bytes of block headers and 4 bytes of checksum, 16 in all.
    DWORD packed = 0;
    EXPECT_EQ(archive.GetSizeById(id, &packed), 70000u);
    // The fixture's bytes hardly shrink: they are stored, with the stream's and two blocks' framing.
    EXPECT_EQ(packed, 70000u + 16u);
    EXPECT_EQ(g_nReads, reads) << "a size query reads nothing";

    // Exactly the unpacked size, and more: the capacity stays in the size argument.
    for (DWORD capacity : {70000u, 70010u})
    {
        std::vector<BYTE> buffer(capacity, 0xAA);
        // A non-null pointer makes the archive fill the caller's buffer, and the pointer must come
        // back unchanged rather than be replaced by an allocation.
        void* data = buffer.data();
        size = capacity;
        EXPECT_TRUE(archive.ReadById(id, &data, &size));
        EXPECT_EQ(data, buffer.data());
        EXPECT_EQ(size, capacity);
        // Compares the first 70000 bytes only; with a capacity of 70010 the last ten are not
        // looked at.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    }

    // One byte short of the 70000 needed. The call must refuse before it writes, leaving pointer,
    // size and the 0xAA fill as they were.
    std::vector<BYTE> small(69999, 0xAA);
    void* data = small.data();
    size = 69999;
    EXPECT_FALSE(archive.ReadById(id, &data, &size));
    EXPECT_EQ(data, small.data());
    EXPECT_EQ(size, 69999u);
    EXPECT_EQ(small, std::vector<BYTE>(69999, 0xAA)) << "a too small buffer is not written";
}

TEST_F(ArchiveTest, MissingIdsAreNotFound)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    // 0, below the smallest, gaps on both sides of the signed boundary; above the largest is
    // covered by the other archive below (its largest id is 5).
    for (DWORD id : {0u, 1u, 4u, 6u, 999u, 1001u, 0x7FFFFFFFu, 0x80000002u, 0xFFFFFFFEu})
    {
        SCOPED_TRACE(id);
        // A miss is -1 as an index and 0 as a size.
        EXPECT_EQ(archive.FindIndexByIdLocked(id), -1);
        EXPECT_EQ(archive.GetSizeById(id, nullptr), 0u);
        Read(archive, id);
    }

    // The standard archive's largest id is 0xFFFFFFFF, so nothing can lie above it; this one holds
    // only id 5, which leaves 6 and 0xFFFFFFFF above the range.
    CArchiveWriter writer;
    BYTE one = 1;
    ASSERT_EQ(writer.AddEntry(5, u"x", u"X", &one, 1), S_OK);
    std::u16string small = m_Dir.WidePath("small.arc");
    ASSERT_EQ(writer.WriteFile(small.c_str()), S_OK);
    // The constructor that takes a path opens the archive at once, so no Open call follows.
    CResourceArchive other(small.c_str());
    EXPECT_EQ(Read(other, 5), std::vector<BYTE>{1});
    EXPECT_EQ(other.FindIndexByIdLocked(6), -1);
    Read(other, 0xFFFFFFFFu);
}

TEST_F(ArchiveTest, EmptyArchiveOpensWithARangeThatHoldsNoId)
{
    CArchiveWriter writer;
    std::u16string path = m_Dir.WidePath("empty.arc");
    ASSERT_EQ(writer.WriteFile(path.c_str()), S_OK);
    // With no entries the file is just its 100-byte header, which is also where the index of a
    // filled archive begins.
    EXPECT_EQ(ReadTestFile(m_Dir.Path("empty.arc")).size(), 100u);

    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    // An empty range is given as smallest 0xFFFFFFFF and largest 0, so no id can be both at least
    // the one and at most the other.
    DWORD minId = 0, maxId = 1;
    EXPECT_TRUE(archive.GetIdRange(&minId, &maxId));
    EXPECT_EQ(minId, 0xFFFFFFFFu);
    EXPECT_EQ(maxId, 0u);
    Read(archive, 1);
    EXPECT_EQ(archive.GetEntryId(0), 0xFFFFFFFFu);
}

TEST_F(ArchiveTest, DamagedFilesDoNotOpen)
{
    std::u16string good = WriteStandard();
    const std::vector<BYTE> image = ReadTestFile(m_Dir.Path("a.arc"));
    // The header takes 100 bytes and each index record 92, so with six entries the index ends at
    // 100 + 552 = 652.
    const size_t indexEnd = 100 + 92 * 6;
    ASSERT_GT(image.size(), indexEnd);

    auto cut = [&](size_t n) { return std::vector<BYTE>(image.begin(), image.begin() + n); };
    // Overwrites the entry count, the last four header bytes at 96 to 99. The largest count whose
    // index fits is (size - 100) / 92, so one more must be refused. A count of 0x80000000 is the
    // tricky one: times 92 it is a multiple of 2^32, so a product kept in 32 bits would be 0 and
    // seem to fit.
    auto withCount = [&](DWORD count) {
        std::vector<BYTE> bytes = image;
        std::memcpy(&bytes[96], &count, 4);
        return bytes;
    };
    // A count that the file cannot hold is refused before the index is read (or allocated).
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty file", {}},
        {"cut in the header", cut(50)},
        {"cut just before the count ends", cut(99)},
        {"cut in the index", cut(indexEnd - 1)},
        {"count one above what the file holds", withCount((DWORD)((image.size() - 100) / 92 + 1))},
        {"count of 0xFFFFFFFF", withCount(0xFFFFFFFFu)},
        {"count of 0x80000000", withCount(0x80000000u)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteTestFile(m_Dir.Path("bad.arc"), c.bytes);
        std::u16string path = m_Dir.WidePath("bad.arc");
        CResourceArchive archive;
        // The difference to this value must be 1 in every case, the empty file included, because
        // the seam counts a read even when it delivers nothing.
        int reads = g_nReads;
        EXPECT_FALSE(archive.Open(path.c_str()));
        EXPECT_EQ(g_nReads - reads, 1) << "only the count is read";
        EXPECT_FALSE(archive.IsOpen());
        DWORD minId = 0, maxId = 1;
        EXPECT_FALSE(archive.GetIdRange(&minId, &maxId));
        EXPECT_EQ(minId, 0xFFFFFFFFu);
        EXPECT_EQ(maxId, 0u);
        Read(archive, 5);
    }
    CResourceArchive missing;
    EXPECT_FALSE(missing.Open(m_Dir.WidePath("missing.arc").c_str()));
    EXPECT_FALSE(missing.Open(u""));
    // A file that does not open is an ordinary refusal: no waiting, no retry and no fatal report,
    // unlike a failed entry read in an open archive.
    EXPECT_EQ(g_nSleeps, 0);
    EXPECT_TRUE(g_Reports.empty());
}

TEST_F(ArchiveTest, BadStreamsAreRefusedWithoutAReport)
{
    const std::vector<BYTE> data = TestBytes(3, 500);
    // compressBound gives room for the worst case; compress2 then replaces packedSize with the
    // real length, to which the vector is cut.
    uLongf packedSize = compressBound(500);
    std::vector<BYTE> packed(packedSize);
    ASSERT_EQ(compress2(packed.data(), &packedSize, data.data(), 500, 9), Z_OK);
    packed.resize(packedSize);
    std::vector<BYTE> flipped = packed;
    flipped[packed.size() / 2] ^= 0x5A;
    // Six bytes are more than the 4-byte checksum at the end of a zlib stream, so the compressed
    // data itself loses its last two bytes as well.
    std::vector<BYTE> cutShort(packed.begin(), packed.end() - 6);

    const struct
    {
        const char* what;
        std::vector<BYTE> packed;
        // The unpacked size written to the index. It has to match the stream exactly: the real 500
        // is refused when stated as 501 or as 499.
        DWORD unpacked;
        bool callerBuffer;
    } cases[] = {
        {"corrupt stream", flipped, 500, false},
        {"stream cut short", cutShort, 500, false},
        {"stated size above the stream's", packed, 501, false},
        {"stated size above the stream's, caller buffer", packed, 501, true},
        {"stated size below the stream's", packed, 499, false},
        {"unpacked size 0", packed, 0, false},
        {"packed size 0", {}, 500, false},
        {"not a zlib stream", data, 500, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CArchiveWriter writer;
        // A good entry next to the bad one, read last to show that the failure did not harm the
        // open archive.
        BYTE one = 9;
        ASSERT_EQ(writer.AddEntry(1, u"ok", u"", &one, 1), S_OK);
        // AddPackedEntry takes bytes that are already packed together with a stated size, which
        // lets the test store a stream that AddEntry would not produce.
        ASSERT_EQ(writer.AddPackedEntry(2, u"bad", u"", c.packed.data(), c.packed.size(), c.unpacked), S_OK);
        std::u16string path = m_Dir.WidePath("bad.arc");
        ASSERT_EQ(writer.WriteFile(path.c_str()), S_OK);
        CResourceArchive archive;
        ASSERT_TRUE(archive.Open(path.c_str()));
        if (c.callerBuffer)
        {
            std::vector<BYTE> buffer(c.unpacked);
            void* p = buffer.data();
            DWORD size = c.unpacked;
            EXPECT_FALSE(archive.ReadById(2, &p, &size));
            EXPECT_EQ(size, c.unpacked);
        }
        else
        {
            Read(archive, 2);
        }
        EXPECT_EQ(Read(archive, 1), std::vector<BYTE>{9}) << "the archive stays usable";
    }
    // The bytes did arrive and only failed to unpack, so reading again could not help; retries are
    // for reads that fail.
    EXPECT_EQ(g_nSleeps, 0);
    EXPECT_TRUE(g_Reports.empty());
}

TEST_F(ArchiveTest, HeaderFieldsAndNames)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    EXPECT_EQ(archive.ReadHeaderDword(), 0x01020304u);
    // The eight bytes come back in file order, lowest first, so 0x1122334455667788 starts with
    // 0x88.
    BYTE qword[8] = {};
    EXPECT_TRUE(archive.ReadHeaderQword(qword));
    const BYTE expectedQword[8] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(qword, expectedQword, 8));

    WCHAR text[40];
    EXPECT_TRUE(archive.ReadHeaderText(text, 40));
    EXPECT_EQ(std::u16string(text), u"Test archive");
    // The length counts the terminator: 5 leaves room for four characters, so "Test archive" is
    // cut to "Test".
    EXPECT_TRUE(archive.ReadHeaderText(text, 5));
    EXPECT_EQ(std::u16string(text), u"Test");
    // A buffer of one character gets only the terminator, one of none is not touched.
    WCHAR guard[3] = {u'x', u'y', u'z'};
    EXPECT_TRUE(archive.ReadHeaderText(guard + 1, 1));
    EXPECT_EQ(guard[1], 0);
    guard[1] = u'y';
    EXPECT_FALSE(archive.ReadHeaderText(guard + 1, 0));
    EXPECT_FALSE(archive.ReadHeaderText(guard + 1, -3));
    EXPECT_EQ(std::u16string(guard, 3), u"xyz");

    // By name: the first entry in id order, narrowed by the type when one is given.
    EXPECT_EQ(archive.FindIndexByName(u"b.png", nullptr), 1);
    // Two entries are called b.png: id 7 of type EBM at index 1 and id 1000 of type PNG at index
    // 2. Without a type the first wins; the type PNG skips it.
    EXPECT_EQ(archive.GetIdByName(u"b.png", u"PNG"), 1000u);
    EXPECT_EQ(archive.GetIdByName(u"b.png", u"WAV"), 0xFFFFFFFFu);
    EXPECT_EQ(archive.GetIdByName(u"nothing", nullptr), 0xFFFFFFFFu);
    DWORD packed = 0;
    EXPECT_EQ(archive.GetSizeByName(u"high.ebm", u"EBM", &packed), 3000u);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(archive.ReadByName(u"last.wav", nullptr, &data, &size));
    EXPECT_EQ(std::vector<BYTE>((BYTE*)data, (BYTE*)data + size), TestBytes(0xFFFFFFFFu, 1));
    std::free(data);
    // Room for 32 and 4 characters plus the terminator.
    WCHAR name[33], type[5];
    ASSERT_TRUE(archive.GetEntryName(3, name, type));
    EXPECT_EQ(std::u16string(name), u"mid.ebm");
    EXPECT_EQ(std::u16string(type), u"EBM");

    // After Close the lookups answer as if the archive held nothing, and do so without a fatal
    // report.
    archive.Close();
    EXPECT_EQ(archive.ReadHeaderDword(), 0u);
    EXPECT_EQ(archive.GetStoredCount(), 0u);
    EXPECT_EQ(archive.FindIndexByName(u"b.png", nullptr), -1);
    EXPECT_TRUE(g_Reports.empty());
}

// Open(nullptr) uses the stored path, which only a successful Open sets. While the archive is
// open, Open returns true without trying the path it is given, which is why the missing file
// passes there and fails after Close.
TEST_F(ArchiveTest, ReopensTheLastPathThatOpened)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    EXPECT_FALSE(archive.Open(nullptr)) << "no stored path yet";
    ASSERT_TRUE(archive.Open(path.c_str()));
    EXPECT_TRUE(archive.Open(m_Dir.WidePath("missing.arc").c_str())) << "already open";
    EXPECT_TRUE(archive.Close());
    EXPECT_FALSE(archive.IsOpen());
    Read(archive, 5);
    EXPECT_EQ(archive.FindIndexByIdLocked(5), -1);
    EXPECT_FALSE(archive.Open(m_Dir.WidePath("missing.arc").c_str()));
    // The failed Open just before must not have replaced the stored path; entry 7 reading back
    // correctly shows that a.arc was opened again.
    ASSERT_TRUE(archive.Open(nullptr));
    EXPECT_EQ(Read(archive, 7), TestBytes(7, 999));
}

// A read that fails goes through the retry routine: sleeps, close, reopen, read again; when the budget
// runs out, a fatal report with the archive's path.
TEST_F(ArchiveTest, RetryTable)
{
    // Each row sets a device and a number of failing reads. With 20 failures the entry's read uses
    // the first and 19 failed reopens use the rest; the reopen after the 20th sleep works and the
    // entry is delivered. The budget is 20 sleeps, or 4 on the version 5 device.
    const struct
    {
        const char* what;
        int failReads; // the first of them is the entry's read; every failed reopen costs one more
        bool shortRead;
        bool pocketPC5;
        // With the owner setting on, the first failure is reported at once: no sleep, no retry,
        // and the archive stays open.
        bool ownerInfo;
        bool delivered;
        int sleeps;
        bool openAfter;
    } cases[] = {
        {"fails once", 1, false, false, false, true, 1, true},
        {"short once", 1, true, false, false, true, 1, true},
        {"succeeds on the last retry", 20, false, false, false, true, 20, true},
        {"fails always", -1, false, false, false, false, 20, false},
        {"short always", -1, true, false, false, false, 20, false},
        {"Pocket PC 5, succeeds on the last retry", 4, false, true, false, true, 4, true},
        {"Pocket PC 5, fails always", -1, false, true, false, false, 4, false},
        {"owner screen at power-on", 1, false, false, true, false, 0, true},
    };
    std::u16string path = WriteStandard();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The registry lasts for the whole table, so every row writes all its device settings and
        // nothing carries over from the row before.
        SetDevice(c.pocketPC5 ? 5 : 4, u"PocketPC", {(BYTE)(c.ownerInfo ? 1 : 0)});
        CResourceArchive archive;
        ASSERT_TRUE(archive.Open(path.c_str()));
        // SetUp runs once per test, not once per row, so the counters are cleared here.
        g_nSleeps = 0;
        g_Reports.clear();
        g_bShortFail = c.shortRead;
        // Set after Open so that the entry's read is the first to fail, and cleared right after it
        // so that later reads work again.
        g_nFailReads = c.failReads;
        bool ok = false;
        std::vector<BYTE> bytes = Read(archive, 1000, &ok);
        g_nFailReads = 0;
        EXPECT_EQ(ok, c.delivered);
        if (c.delivered)
        {
            EXPECT_EQ(bytes, TestBytes(1000, 70000));
        }
        EXPECT_EQ(g_nSleeps, c.sleeps);
        EXPECT_EQ(archive.IsOpen(), c.openAfter);
        if (c.delivered)
        {
            EXPECT_TRUE(g_Reports.empty());
        }
        else
        {
            // A failure is reported exactly once, however many retries came before it.
            ASSERT_EQ(g_Reports.size(), 1u);
            EXPECT_EQ(g_Reports[0], path);
        }
        // Once the file reads again, a closed archive still answers false at once, without a report.
        int sleeps = g_nSleeps;
        size_t reports = g_Reports.size();
        Read(archive, 5, &ok);
        EXPECT_EQ(ok, c.openAfter);
        EXPECT_EQ(g_nSleeps, sleeps);
        EXPECT_EQ(g_Reports.size(), reports);
    }
}

// Data lies in id order, so the file's last byte belongs to 0xFFFFFFFF. Each reopen succeeds,
// since header and index are whole, but that entry's read comes up short again until all 20
// retries are used.
TEST_F(ArchiveTest, EntryCutOffByTheFileEndIsAFatalRead)
{
    std::u16string path = WriteStandard();
    std::vector<BYTE> image = ReadTestFile(m_Dir.Path("a.arc"));
    image.resize(image.size() - 1); // the last entry's stream loses its last byte
    WriteTestFile(m_Dir.Path("a.arc"), image);

    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    Read(archive, 0xFFFFFFFFu);
    EXPECT_EQ(g_nSleeps, 20);
    ASSERT_EQ(g_Reports.size(), 1u);
    EXPECT_EQ(g_Reports[0], path);
    EXPECT_EQ(Read(archive, 5), TestBytes(5, 40)) << "the other entries still read";
}

// Both threads share one archive, with reads and range queries mixed, to check that calls do not
// disturb each other.
TEST_F(ArchiveTest, TwoThreadsReadAtOnce)
{
    std::u16string path = WriteStandard();
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));
    // Built before the threads start, so they only read it.
    std::vector<std::vector<BYTE>> expected;
    for (const SEntrySpec& e : kEntries)
        expected.push_back(TestBytes(e.id, e.size));

    std::atomic<int> wrong{0};
    auto reader = [&](int start) {
        for (int round = 0; round < 60; ++round)
        {
            // 60 rounds over six entries read each one ten times per thread; the starts 0 and 3
            // keep the threads on different entries while they run in step.
            size_t i = (size_t)(start + round) % std::size(kEntries);
            void* data = nullptr;
            DWORD size = 0;
            // After a failed read the second condition is skipped, so no vector is built from a
            // null pointer; std::free accepts null.
            if (!archive.ReadById(kEntries[i].id, &data, &size) ||
                std::vector<BYTE>((BYTE*)data, (BYTE*)data + size) != expected[i])
                ++wrong;
            std::free(data);
            DWORD minId, maxId;
            if (!archive.GetIdRange(&minId, &maxId) || minId != 5)
                ++wrong;
        }
    };
    std::thread a(reader, 0);
    std::thread b(reader, 3);
    // The lambda refers to locals of this test, so both threads must end before those go out of
    // scope and before the count is judged.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
} // namespace
