/*
 * Checks the registry stores through their public calls: keys are created or opened to get a
 * handle, values are set and queried through it, and the handle is closed. One parameterised suite
 * runs the same expectations against the memory store and the file store, so both must agree on
 * result codes, name matching and handle rules. The remaining tests concern the file form: its
 * text syntax, damaged lines, failed writes, caching and sharing between processes. They often
 * write with one store object and read with another, so that the data has to pass through the
 * file. Temporary folders keep each test's registry file apart.
 */
#include "platform/system/SysRegistry.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/SysDataFolder.h"
#include "platform/system/SysText.h"
#include "tests/support/CHangWatchdog.h"
#include "tests/support/PlantedThings.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace
{
// Gives the bytes of a number with the lowest first, whatever the byte order of the machine:
// 0xDEF0 becomes F0 DE 00 00.
std::vector<BYTE> Dword(DWORD v)
{
    return {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
}

// Takes the size from the vector, so an empty vector stores a value of zero bytes; its data
// pointer may then be null.
LONG Set(CSysRegistryStore& store, HKEY key, const WCHAR* name, DWORD type, const std::vector<BYTE>& data)
{
    return store.SetValue(key, name, type, data.data(), (DWORD)data.size());
}

// The value's type and bytes, or an empty optional-like pair with rc != 0.
LONG Get(CSysRegistryStore& store, HKEY key, const WCHAR* name, DWORD* type, std::vector<BYTE>* data)
{
    // Asks twice: the first call passes no buffer and only learns the size, the second fetches
    // that many bytes. A failure of the first call is returned before the caller's vector is
    // touched.
    DWORD size = 0;
    LONG rc = store.QueryValue(key, name, type, nullptr, &size);
    if (rc != SYSREG_OK)
        return rc;
    // The 0xCC filling makes bytes that the second call fails to write show up when the result is
    // compared.
    data->assign(size, 0xCC);
    return store.QueryValue(key, name, type, data->data(), &size);
}

// The parameter picks the store: false is the memory store and true the file store, as the suite's
// names at its instantiation say.
class RegistryStoreTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { m_store = MakeRegistryStore(GetParam(), m_dir.RegistryPath()); }

    // Declared before the store, so it is built first and destroyed last, and the folder outlives
    // the store that was given a path in it.
    CTempRegistryDir m_dir{"regstore"};
    std::unique_ptr<CSysRegistryStore> m_store;
};
} // namespace

// Follows handles through their life. Several handles may name one key, each must be closed by
// itself, and a closed or invented one is refused.
TEST_P(RegistryStoreTest, KeysAreCreatedOpenedAndClosed)
{
    CSysRegistryStore& s = *m_store;
    HKEY key = 0, again = 0, parent = 0;
    DWORD disposition = 0;
    EXPECT_EQ(s.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Game", &key), SYSREG_NOT_FOUND);
    // A failed open leaves the caller's handle at the 0 it was set to.
    EXPECT_EQ(key, 0u);

    ASSERT_EQ(s.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Game", &key, &disposition), SYSREG_OK);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Creating a key that exists, here in another case, succeeds, reports that it was only opened,
    // and still hands out a handle of its own.
    ASSERT_EQ(s.CreateKey(HKEY_LOCAL_MACHINE, u"software\\MAKER\\game", &again, &disposition), SYSREG_OK);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_NE(key, again);

    // The keys above exist too, and a sub key of an open key is the same key as the full path.
    ASSERT_EQ(s.OpenKey(HKEY_LOCAL_MACHINE, u"Software\\Maker", &parent), SYSREG_OK);
    HKEY child = 0;
    // Separators at the start and end of a sub path are ignored.
    ASSERT_EQ(s.OpenKey(parent, u"\\Game\\", &child), SYSREG_OK);
    ASSERT_EQ(Set(s, child, u"v", REG_DWORD, Dword(9)), SYSREG_OK);
    DWORD type = 0;
    std::vector<BYTE> data;
    // The value was written through the child handle as "v" and is read through the full path's
    // handle as "V", so the two handles must share one key and not hold copies.
    ASSERT_EQ(Get(s, key, u"V", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, Dword(9));

    // Roots of the other tree and other paths are separate.
    HKEY user = 0;
    EXPECT_EQ(s.OpenKey(HKEY_CURRENT_USER, u"SOFTWARE\\Maker\\Game", &user), SYSREG_NOT_FOUND);
    // "Make" is the beginning of "Maker"; a path has to match by whole key names and not by its
    // first characters.
    EXPECT_EQ(s.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Make", &user), SYSREG_NOT_FOUND);

    // The four are key, again, parent and child. The failed opens above must not have left a
    // handle behind.
    EXPECT_EQ(s.OpenKeyCount(), 4u);
    for (HKEY k : {key, again, parent, child})
        EXPECT_EQ(s.CloseKey(k), SYSREG_OK);
    EXPECT_EQ(s.CloseKey(key), SYSREG_BAD_HANDLE);
    EXPECT_EQ(s.OpenKeyCount(), 0u);
    EXPECT_EQ(s.OpenKey((HKEY)0x1234, u"x", &user), SYSREG_BAD_HANDLE);
    EXPECT_EQ(Set(s, key, u"v", REG_DWORD, Dword(1)), SYSREG_BAD_HANDLE);
}

TEST_P(RegistryStoreTest, QueryReportsSizesAndRefusesSmallBuffers)
{
    // The size argument works both ways: the caller passes the room in the buffer, and the store
    // passes back the size of the value, even when the buffer was too small.
    CSysRegistryStore& s = *m_store;
    HKEY key;
    ASSERT_EQ(s.CreateKey(HKEY_CURRENT_USER, u"K", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(Set(s, key, u"text", REG_SZ, RegSzBytes(u"abc")), SYSREG_OK);

    DWORD type = 0, size = 0;
    EXPECT_EQ(s.QueryValue(key, u"TEXT", &type, nullptr, &size), SYSREG_OK);
    EXPECT_EQ(type, REG_SZ);
    // Three characters and the ending zero make four UTF-16 units of two bytes each, so 8.
    EXPECT_EQ(size, 8u);

    BYTE buf[16];
    memset(buf, 0xEE, sizeof buf);
    // Claims 4 bytes for a value of 8. The call must report the 8 needed and leave the buffer
    // alone, not hand over half the text.
    size = 4;
    EXPECT_EQ(s.QueryValue(key, u"text", nullptr, buf, &size), SYSREG_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(buf[0], 0xEE); // nothing copied

    size = sizeof buf;
    EXPECT_EQ(s.QueryValue(key, u"text", nullptr, buf, &size), SYSREG_OK);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + 8), RegSzBytes(u"abc"));

    EXPECT_EQ(s.QueryValue(key, u"missing", nullptr, nullptr, &size), SYSREG_NOT_FOUND);
    // A buffer without a size is refused, because the store could not know how much fits.
    EXPECT_EQ(s.QueryValue(key, u"text", nullptr, buf, nullptr), SYSREG_BAD_PARAMETER);

    // Overwriting keeps one value of that name, with the new type and size.
    ASSERT_EQ(Set(s, key, u"Text", REG_DWORD, Dword(7)), SYSREG_OK);
    std::vector<BYTE> data;
    ASSERT_EQ(Get(s, key, u"text", &type, &data), SYSREG_OK);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, Dword(7));

    // Null and empty names are the default value; empty data is a value too.
    ASSERT_EQ(s.SetValue(key, nullptr, 3, nullptr, 0), SYSREG_OK);
    ASSERT_EQ(Get(s, key, u"", &type, &data), SYSREG_OK);
    EXPECT_EQ(type, 3u);
    EXPECT_TRUE(data.empty());
    s.CloseKey(key);
}

TEST_P(RegistryStoreTest, FlushesAreCounted)
{
    CSysRegistryStore& s = *m_store;
    HKEY key;
    ASSERT_EQ(s.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_OK);
    // Creating a key does not count as a flush.
    EXPECT_EQ(s.FlushCount(), 0u);
    EXPECT_EQ(s.FlushKey(key), SYSREG_OK);
    // A flush with a bad handle fails and is not counted, so the count below is 1 and not 2.
    EXPECT_EQ(s.FlushKey((HKEY)0x999), SYSREG_BAD_HANDLE);
    EXPECT_EQ(s.FlushCount(), 1u);
    s.CloseKey(key);
}

TEST_P(RegistryStoreTest, ValueNamesAreListedAsFirstWritten)
{
    CSysRegistryStore& s = *m_store;
    HKEY key = 0, other = 0;
    ASSERT_EQ(s.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(s.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Sub", &other, nullptr), SYSREG_OK);
    // Starts with an old entry, to show that the list is replaced and not added to, even when the
    // key has no values.
    std::vector<std::u16string> names = {u"stale"};
    EXPECT_EQ(s.EnumValueNames(key, &names), SYSREG_OK);
    EXPECT_TRUE(names.empty());

    ASSERT_EQ(Set(s, key, u"Count", REG_DWORD, Dword(2)), SYSREG_OK);
    // "10" would sort before "Count", so the expected order below holds only if names are listed
    // by first write and not by alphabet.
    ASSERT_EQ(Set(s, key, u"10", REG_SZ, {0, 0}), SYSREG_OK);
    ASSERT_EQ(Set(s, key, u"COUNT", REG_DWORD, Dword(3)), SYSREG_OK); // the same value, first spelling kept
    // Written to the sub key, and so must be missing from the parent's list.
    ASSERT_EQ(Set(s, other, u"inner", REG_DWORD, Dword(1)), SYSREG_OK);
    EXPECT_EQ(s.EnumValueNames(key, &names), SYSREG_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Count", u"10"}));

    EXPECT_EQ(s.EnumValueNames((HKEY)0x999, &names), SYSREG_BAD_HANDLE);
    // A root is accepted as the start of a path by the create and open calls, but its own value
    // names cannot be listed.
    EXPECT_EQ(s.EnumValueNames(HKEY_LOCAL_MACHINE, &names), SYSREG_BAD_HANDLE);
    EXPECT_EQ(s.EnumValueNames(key, nullptr), SYSREG_BAD_PARAMETER);
    s.CloseKey(key);
    s.CloseKey(other);
}

// Key and value names compare without regard to the case of the ASCII letters A to Z, and of nothing
// else: the characters next to them in the code table and letters outside ASCII compare exactly.
TEST_P(RegistryStoreTest, NamesIgnoreTheCaseOfAsciiLettersOnly)
{
    CSysRegistryStore& s = *m_store;
    const std::u16string upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = u"abcdefghijklmnopqrstuvwxyz";
    HKEY key = 0, other = 0;
    ASSERT_EQ(
        s.CreateKey(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\" + upper + u" \u00c4\u0416").c_str(), &key, nullptr),
        SYSREG_OK);
    EXPECT_EQ(s.OpenKey(HKEY_LOCAL_MACHINE, (u"software\\" + lower + u" \u00c4\u0416").c_str(), &other),
              SYSREG_OK);
    s.CloseKey(other);
    // Each path changes the case of one letter outside ASCII and keeps the rest, so a failure
    // tells which letter was folded.
    for (const char16_t* path : {u"software\\ABCDEFGHIJKLMNOPQRSTUVWXYZ \u00e4\u0416",
                                 u"software\\ABCDEFGHIJKLMNOPQRSTUVWXYZ \u00c4\u0436"})
        EXPECT_EQ(s.OpenKey(HKEY_LOCAL_MACHINE, path, &other), SYSREG_NOT_FOUND) << SysUtf16ToUtf8(path);

    // The last row pairs characters whose codes differ by 0x20, as upper and lower case letters
    // do: "@" is 0x40 and "`" is 0x60. Folding by that bit without checking for A to Z would make
    // them equal.
    const struct
    {
        std::u16string written, read;
        bool same;
    } names[] = {
        {upper, lower, true},
        {lower, upper, true},
        {u"Gr\u00fc\u00dfe \u0416", u"GR\u00fc\u00dfE \u0416", true},
        {u"Gr\u00fc\u00dfe \u0416", u"Gr\u00dc\u00dfe \u0416", false},
        {u"Gr\u00fc\u00dfe \u0416", u"Gr\u00fc\u00dfe \u0436", false},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", false},
        {u"x@[\\]^", u"X`{|}~", false},
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(SysUtf16ToUtf8(n.written) + " / " + SysUtf16ToUtf8(n.read));
        // The rows share one key and their values stay in it. The name read in a row that expects
        // no match must therefore differ from the names written in the rows before it too.
        ASSERT_EQ(Set(s, key, n.written.c_str(), REG_DWORD, Dword(7)), SYSREG_OK);
        DWORD type = 0;
        std::vector<BYTE> data;
        EXPECT_EQ(Get(s, key, n.read.c_str(), &type, &data), n.same ? SYSREG_OK : SYSREG_NOT_FOUND);
    }
    s.CloseKey(key);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// Sends awkward names and data through the file: one store writes, another reads, and type and
// bytes must come back exactly. The text is also checked in between, as files already on disk
// depend on its form.
TEST(FileRegistry, EveryValueSurvivesTheTextForm)
{
    CTempRegistryDir dir("regtext");
    CSysFileRegistry writer(dir.RegistryPath());
    HKEY key;
    ASSERT_EQ(writer.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Spiel [\u00fc]\\%x", &key, nullptr),
              SYSREG_OK);
    // 0xD800 is the first half of a surrogate pair with no second half after it, which strict
    // UTF-8 cannot express.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // Several rows do not fit the plain form of their type: strings without an ending zero, with a
    // zero inside or with an odd number of bytes, and a DWORD of two bytes. They must not be
    // repaired on the way. The unit 0xDCE9 stands for the single byte E9 of a path, as the text
    // check below shows.
    struct Case
    {
        std::u16string name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {u"count", REG_DWORD, Dword(0xDEF0)},
        {u"Name \"q\" = \u0416\u20ac", REG_SZ,
         RegSzBytes(u"Gr\u00fc\u00dfe \u0416 \"quoted\" 100% [x]\ttab\nline")},
        {u"empty", REG_SZ, RegSzBytes(u"")},
        {u"lone surrogate", REG_SZ, RegSzBytes(lone)},
        {u"path not in UTF-8", REG_SZ, RegSzBytes(u"/home/Jos\xDCE9/gui.arc")},
        {u"unterminated", REG_SZ, {'a', 0, 'b', 0}},
        {u"inner nul", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}},
        {u"odd", REG_SZ, {'a', 0, 0}},
        {u"short dword", REG_DWORD, {1, 2}},
        {u"blob", 3, {0x00, 0xFF, 0x7F, 0x80}},
        {u"nothing", 0xFFFFFFFF, {}},
    };
    for (const Case& c : cases)
        ASSERT_EQ(Set(writer, key, c.name.c_str(), c.type, c.data), SYSREG_OK);
    writer.CloseKey(key);

    std::string text = dir.ReadRegistryText();
    // Brackets and the percent sign in a key name are escaped as %5B, %5D and %25, so that they
    // cannot be taken for the end of the section line or the start of an escape. Letters outside
    // ASCII stay as UTF-8.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Spiel %5B\xC3\xBC%5D\\%25x]\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("dword \"count\" 0x0000DEF0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sz \"empty\" \"\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hex:3 \"blob\" 00ff7f80\n"), std::string::npos) << text;
    // A path's bytes that are not UTF-8 are written as they are, as text.
    EXPECT_NE(text.find("sz \"path not in UTF-8\" \"/home/Jos\xE9/gui.arc\"\n"), std::string::npos) << text;

    // A second store has nothing in memory from the writer, so what it returns was read from the
    // file. Both key names are spelled in another case than when written.
    CSysFileRegistry reader(dir.RegistryPath());
    ASSERT_EQ(reader.OpenKey(HKEY_LOCAL_MACHINE, u"software\\SPIEL [\u00fc]\\%X", &key), SYSREG_OK);
    for (const Case& c : cases)
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Get(reader, key, c.name.c_str(), &type, &data), SYSREG_OK) << SysUtf16ToUtf8(c.name);
        EXPECT_EQ(type, c.type) << SysUtf16ToUtf8(c.name);
        EXPECT_EQ(data, c.data) << SysUtf16ToUtf8(c.name);
    }
    reader.CloseKey(key);
}

// Mixes good and damaged lines in one file. Each damaged line must cost only itself, or its
// section if it is a key line, and the original text must be kept aside before a write replaces
// it.
TEST(FileRegistry, DamagedLinesAreSkipped)
{
    CTempRegistryDir dir("regdamaged");
    {
        std::ofstream out(dir.RegistryPath(), std::ios::binary);
        out << "dword \"before any key\" 0x1\n"
               "[HKEY_LOCAL_MACHINE\\A]\r\n"
               "dword \"good\" 0x0000002A\r\n"
               "  sz \"indented\" \"ok\"  \n"
               "dword \"bad\" 42\n"
               "dword \"toolong\" 0x123456789\n"
               "sz \"open quote\" \"abc\n"
               "sz \"bad escape\" \"%G1\"\n"
               "sz \"nul inside\" \"a%00b\"\n"
               "hex:1 \"odd hex\" abc\n"
               "hex:99999999999 \"big type\" 00\n"
               "hex: \"no type\" 00\n"
               "weird \"x\" 1\n"
               "dword noquote 0x1\n"
               "[HKEY_LOCAL_MACHINE\\broken\n"
               "dword \"lost\" 0x1\n" // a damaged section line does not lend its values to the key before
               "\x01\x02\xff\xfe garbage\n"
               "[]\n"
               "dword \"after empty key\" 0x1\n"
               "[HKEY_LOCAL_MACHINE\\a]\n"
               "dword \"GOOD\" 0x00000007\n";
        // Zero bytes need write with a count, since << stops at the first zero of a string
        // literal.
        out.write("\0\0\0", 3);
    }
    CSysFileRegistry reg(dir.RegistryPath());
    HKEY key;
    // The file names this key twice, as "A" and "a", and both sections are merged. "good" is first
    // 0x2A and then, as "GOOD", 7.
    ASSERT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE, u"A", &key), SYSREG_OK);
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(reg, key, u"good", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, Dword(7)); // the repeated section adds to the same key; the last value wins
    ASSERT_EQ(Get(reg, key, u"indented", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, RegSzBytes(u"ok"));
    // Each name stands for one kind of damage or misplacement. "lost" and "after empty key" are
    // well formed, but follow a key line that could not be read and so belong to no key.
    for (const char16_t* name :
         {u"before any key", u"bad", u"toolong", u"open quote", u"bad escape", u"nul inside", u"odd hex",
          u"big type", u"no type", u"x", u"lost", u"after empty key"})
        EXPECT_EQ(Get(reg, key, name, &type, &data), SYSREG_NOT_FOUND) << SysUtf16ToUtf8(name);
    HKEY broken;
    EXPECT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE, u"broken", &broken), SYSREG_NOT_FOUND);

    // The file as it was is kept beside it before a write drops the damage, once however many read it.
    const std::string damaged = dir.ReadRegistryText();
    const std::string kept = dir.RegistryPath() + ".unreadable";
    // The copy exists already, though nothing has been written through the store: reading the
    // damage is enough to make it.
    EXPECT_EQ(ReadTestText(kept), damaged);
    // Another store meets the same damage. It must recognise the copy that is there and not add a
    // second one.
    CSysFileRegistry other(dir.RegistryPath());
    HKEY otherKey;
    ASSERT_EQ(other.OpenKey(HKEY_LOCAL_MACHINE, u"A", &otherKey), SYSREG_OK);
    other.CloseKey(otherKey);
    EXPECT_FALSE(std::filesystem::exists(kept + ".2"));

    // A write keeps what was read and drops the damage.
    ASSERT_EQ(Set(reg, key, u"new", REG_DWORD, Dword(1)), SYSREG_OK);
    // The write was made from the parsed content, so the merged value 7 has to survive it.
    ASSERT_EQ(Get(reg, key, u"good", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, Dword(7));
    EXPECT_EQ(dir.ReadRegistryText().find("garbage"), std::string::npos);
    EXPECT_EQ(ReadTestText(kept), damaged);
    reg.CloseKey(key);

    // Other damage later is kept under the next free name; a file without damage is kept nowhere.
    std::ofstream(dir.RegistryPath(), std::ios::app) << "not a line\n";
    // The line just added changed the file, so this open reads it again and finds new damage. The
    // first copy holds other text and must stay as it is, hence the name ending in ".2".
    ASSERT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE, u"A", &key), SYSREG_OK);
    reg.CloseKey(key);
    EXPECT_NE(ReadTestText(kept + ".2").find("not a line"), std::string::npos);
    EXPECT_EQ(ReadTestText(kept), damaged);
    CSysFileRegistry clean(dir.Dir() + "/clean.txt");
    ASSERT_EQ(clean.CreateKey(HKEY_LOCAL_MACHINE, u"A", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(Set(clean, key, u"v", REG_DWORD, Dword(1)), SYSREG_OK);
    clean.CloseKey(key);
    // Opened by a fresh store, so that the file is really read; only a read could have made a
    // copy.
    CSysFileRegistry cleanAgain(dir.Dir() + "/clean.txt");
    ASSERT_EQ(cleanAgain.OpenKey(HKEY_LOCAL_MACHINE, u"A", &key), SYSREG_OK);
    cleanAgain.CloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(dir.Dir() + "/clean.txt.unreadable"));
}

// Every line that cannot be read is counted, and nothing else is.
TEST(FileRegistry, ParseCountsTheLinesItSkips)
{
    // The count is the number of lines dropped, not the number of damaged spots.
    struct Case
    {
        const char* text;
        size_t skipped;
    };
    // Blank lines, comments and CRLF endings count as readable. In the fifth row "[K" and the
    // value under it make 2, and the proper "[K]" after them starts a good section again, whose
    // last line is read although it has no line end.
    const Case cases[] = {
        {"", 0},
        {"# comment\n\n  \t\n[HKEY_LOCAL_MACHINE\\A]\ndword \"v\" 0x1\r\n", 0},
        {"dword \"before any key\" 0x1\n[K]\n", 1},
        {"[K]\ndword \"bad\" 42\nsz \"ok\" \"x\"\nweird\n", 2},
        {"[K\ndword \"lost\" 0x1\n[K]\ndword \"v\" 0x1", 2}, // values under a damaged key line go too
        {"[]\n", 1},
    };
    for (const Case& c : cases)
    {
        // A new object for each row, so that no keys or open section carry over from the text
        // before.
        CSysRegistryData data;
        EXPECT_EQ(data.Parse(c.text), c.skipped) << c.text;
    }
}

TEST(FileRegistry, FailedWritesReportAndLeaveTheFile)
{
    CTempRegistryDir dir("regfail");
    CSysFileRegistry missingDir(dir.Dir() + "/no/such/dir/registry.txt");
    HKEY key;
    EXPECT_EQ(missingDir.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_IO_ERROR);
    // A file that does not exist reads as an empty registry, so the key is simply not found. The
    // create before it failed and must not have left the key in memory.
    EXPECT_EQ(missingDir.OpenKey(HKEY_LOCAL_MACHINE, u"K", &key), SYSREG_NOT_FOUND);

    // A registry path that is a folder cannot be read: writes must not replace it.
    std::string folder = dir.Dir() + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    CSysFileRegistry unreadable(folder);
    EXPECT_EQ(unreadable.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_IO_ERROR);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Checks the kind on disk as well as the result code: the failed write must not have put a
    // file in the folder's place.
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // Nor one that is a pipe, which must not hold up a read until someone writes to it.
    CHangWatchdog watchdog("reading and writing a registry that is a pipe");
    std::string pipe = dir.Dir() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    CSysFileRegistry piped(pipe);
    // Unlike a missing file, a pipe gives an I/O error even for an open. What is there cannot be
    // read, so it must not pass for an empty registry.
    EXPECT_EQ(piped.OpenKey(HKEY_LOCAL_MACHINE, u"K", &key), SYSREG_IO_ERROR);
    EXPECT_EQ(piped.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_IO_ERROR);
    ASSERT_EQ(stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The start clears the registry's own temporaries of writes cut short: a file there goes, and anything
// else (a folder, a pipe, a socket, a device) is put aside untouched and told, so that the next write
// and the next seeding find the names free.
TEST(FileRegistry, LeftoversThatAreNoFilesArePutAside)
{
    CHangWatchdog watchdog("clearing a pipe at the registry's temporary");
    for (const SPlantedKind& kind : PlantableKinds())
    {
        SCOPED_TRACE(kind.what);
        CTempRegistryDir dir("regleftaside");
        const std::string registry = dir.RegistryPath();
        std::vector<std::string> before;
        // The two endings are the temporary of a write and that of a seeding.
        for (const char* suffix : {".tmp", ".seed.77"})
        {
            PlantThing(kind, registry + suffix);
            // The stamp is taken before the clearing, so that the thing can be compared with
            // itself under its new name.
            before.push_back(ThingStamp(registry + suffix));
        }
        // An ordinary file among the leftovers. It is to be deleted, so it is missing from the
        // folder listing below, and no copy of it is kept.
        WriteTestFile(registry + ".seed.78", std::string("half"));
        testing::internal::CaptureStderr();
        SysRemoveRegistryLeftovers(registry);
        const std::string err = testing::internal::GetCapturedStderr();
        ExpectPutAside(registry + ".tmp", registry + ".tmp.unreadable", before[0], kind, err);
        ExpectPutAside(registry + ".seed.77", registry + ".seed.77.unreadable", before[1], kind, err);
        EXPECT_EQ(TestFolderNames(dir.Dir()),
                  (std::vector<std::string>{"registry.txt.lock", "registry.txt.seed.77.unreadable",
                                            "registry.txt.tmp.unreadable"}));

        // What was put aside stays as it is at the next start.
        testing::internal::CaptureStderr();
        // The second pass must be silent and must not take the names ending in ".unreadable" for
        // leftovers, or they would be renamed again at each start.
        SysRemoveRegistryLeftovers(registry);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ThingStamp(registry + ".tmp.unreadable"), before[0]);
    }
}

// Setting a value to what it holds already writes no new file; any other change does.
TEST(FileRegistry, UnchangedValueWritesNoFile)
{
    CTempRegistryDir dir("regsame");
    CSysFileRegistry reg(dir.RegistryPath());
    HKEY key;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(Set(reg, key, u"v", REG_DWORD, Dword(3)), SYSREG_OK);
    // A write puts a new file in place of the old one, so a changed inode number shows that one
    // took place, even if size and time look the same. Gives 0 if there is no file.
    auto inode = [&] {
        struct stat st;
        return stat(dir.RegistryPath().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Each row starts from what the rows before it left, so their order matters. Row three changes
    // the data, row four only the type, row five only the length, from 04 00 00 00 to 04 00 00,
    // and row six adds a new name with the same data.
    const struct
    {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
        bool written;
    } writes[] = {
        {u"v", REG_DWORD, Dword(3), false}, {u"V", REG_DWORD, Dword(3), false},
        {u"v", REG_DWORD, Dword(4), true},  {u"v", 3, Dword(4), true},
        {u"v", 3, {4, 0, 0}, true},         {u"w", 3, {4, 0, 0}, true},
    };
    for (const auto& w : writes)
    {
        ino_t before = inode();
        ASSERT_EQ(Set(reg, key, w.name, w.type, w.data), SYSREG_OK);
        EXPECT_EQ(inode() != before, w.written) << SysUtf16ToUtf8(w.name) << " " << w.type;
    }
    reg.CloseKey(key);
}

TEST(FileRegistry, RegistryBehindALinkStaysALink)
{
    CTempRegistryDir dir("reglink");
    std::string target = dir.Dir() + "/real.txt", link = dir.Dir() + "/link.txt";
    // The link is relative and its target does not exist yet, so the first write has to create
    // real.txt through the link.
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    CSysFileRegistry reg(link);
    HKEY key;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, u"K", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(Set(reg, key, u"v", REG_DWORD, Dword(3)), SYSREG_OK);
    reg.CloseKey(key);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the target. A write
    // that renamed its new file over the link would leave a plain file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("dword \"v\" 0x00000003"), std::string::npos) << text;
}

// A registry grown large: 20,000 values in one key. It is parsed once for any number of reads while it
// stays unchanged, and read again once another writer has changed it, even to the same size.
TEST(FileRegistry, LargeFileIsParsedOnceUntilItChanges)
{
    CTempRegistryDir dir("reglarge");
    const int count = 20000;
    {
        // The numbers run from 0x10000000 to 0x10004E1F and so have eight digits each without
        // padding, as in a written file.
        std::ofstream out(dir.RegistryPath(), std::ios::binary);
        // In the form a write gives, so that a write that changes one digit keeps the size.
        out << "# Fizzlo registry\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n" << std::uppercase;
        for (int i = 0; i < count; ++i)
            out << "dword \"Value" << std::dec << i << "\" 0x" << std::hex << 0x10000000 + i << "\n";
    }
    CSysFileRegistry reader(dir.RegistryPath());
    HKEY key;
    ASSERT_EQ(reader.OpenKey(HKEY_LOCAL_MACHINE, u"software\\maker\\game", &key), SYSREG_OK);
    DWORD type;
    std::vector<BYTE> data;
    // Steps of 97 sample 207 values across the whole range, and the names are in another case than
    // in the file.
    for (int i = 0; i < count; i += 97)
    {
        std::u16string name = SysUtf8ToUtf16(("VALUE" + std::to_string(i)).c_str());
        ASSERT_EQ(Get(reader, key, name.c_str(), &type, &data), SYSREG_OK) << i;
        EXPECT_EQ(data, Dword(0x10000000u + (DWORD)i)) << i;
    }
    EXPECT_EQ(Get(reader, key, u"Value20000", &type, &data), SYSREG_NOT_FOUND);
    std::vector<std::u16string> names;
    ASSERT_EQ(reader.EnumValueNames(key, &names), SYSREG_OK);
    ASSERT_EQ(names.size(), (size_t)count);
    EXPECT_EQ(names[count - 1], u"Value19999");
    // The open, the queries and the listing above were served by a single parse.
    EXPECT_EQ(reader.ParseCount(), 1u);

    // Another writer changes one value and keeps the size of the file.
    uintmax_t size = std::filesystem::file_size(dir.RegistryPath());
    {
        CSysFileRegistry writer(dir.RegistryPath());
        HKEY other;
        ASSERT_EQ(writer.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Game", &other), SYSREG_OK);
        // Changes 0x10000007 to 0x20000007, one digit for another. With the size equal, the reader
        // must notice the change by something else.
        ASSERT_EQ(Set(writer, other, u"Value7", REG_DWORD, Dword(0x20000007)), SYSREG_OK);
        writer.CloseKey(other);
    }
    ASSERT_EQ(std::filesystem::file_size(dir.RegistryPath()), size);
    // The reader's handle was opened before the change and must stay valid when the content is
    // parsed anew. The second parse is caused by this query.
    ASSERT_EQ(Get(reader, key, u"value7", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, Dword(0x20000007));
    EXPECT_EQ(reader.ParseCount(), 2u);
    reader.CloseKey(key);
}

TEST(FileRegistry, OtherProcessesSeeWritesAtOnceAndNoneIsLost)
{
    CTempRegistryDir dir("regprocs");
    CSysFileRegistry reg(dir.RegistryPath());
    HKEY key;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, u"Shared", &key, nullptr), SYSREG_OK);
    ASSERT_EQ(Set(reg, key, u"anchor", REG_SZ, RegSzBytes(u"always here")), SYSREG_OK);

    // A child writes and ends at once without clean-up; this process sees the value on its next read.
    pid_t child = ForkChild([&] {
        // The child opens a store of its own and does not use the parent's object, so the file is
        // the only way between them. The differing return codes tell which step failed.
        CSysFileRegistry other(dir.RegistryPath());
        HKEY k;
        if (other.OpenKey(HKEY_LOCAL_MACHINE, u"shared", &k) != SYSREG_OK)
            return 2;
        return Set(other, k, u"fromChild", REG_DWORD, Dword(0x1234)) == SYSREG_OK ? 0 : 3;
    });
    // Waits for the child to end before reading, so the value must be there on the first try.
    ASSERT_EQ(WaitChild(child), 0);
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(reg, key, u"FROMCHILD", &type, &data), SYSREG_OK);
    EXPECT_EQ(data, Dword(0x1234));

    // Writers in several processes at once lose no value, and readers always find a whole file.
    const int writers = 4, perWriter = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w)
    {
        children.push_back(ForkChild([&, w] {
            CSysFileRegistry other(dir.RegistryPath());
            HKEY k;
            if (other.OpenKey(HKEY_LOCAL_MACHINE, u"Shared", &k) != SYSREG_OK)
                return 2;
            for (int i = 0; i < perWriter; ++i)
            {
                std::u16string name =
                    SysUtf8ToUtf16(("w" + std::to_string(w) + "_" + std::to_string(i)).c_str());
                if (Set(other, k, name.c_str(), REG_DWORD, Dword((DWORD)i)) != SYSREG_OK)
                    return 3;
            }
            return 0;
        }));
    }
    // Reads while the writers are at work. The anchor was set before they started, so missing it
    // once means that a file was seen half written or absent.
    children.push_back(ForkChild([&] {
        CSysFileRegistry other(dir.RegistryPath());
        HKEY k;
        if (other.OpenKey(HKEY_LOCAL_MACHINE, u"Shared", &k) != SYSREG_OK)
            return 2;
        for (int i = 0; i < 200; ++i)
        {
            DWORD t;
            std::vector<BYTE> d;
            if (Get(other, k, u"anchor", &t, &d) != SYSREG_OK || d != RegSzBytes(u"always here"))
                return 4;
        }
        return 0;
    }));
    for (pid_t c : children)
        EXPECT_EQ(WaitChild(c), 0);
    // The names hold the writer and its counter, so no two writes share a name and a missing one
    // can only have been lost. The parent reads them through the handle it opened before the
    // children ran.
    for (int w = 0; w < writers; ++w)
    {
        for (int i = 0; i < perWriter; ++i)
        {
            std::u16string name = SysUtf8ToUtf16(("w" + std::to_string(w) + "_" + std::to_string(i)).c_str());
            ASSERT_EQ(Get(reg, key, name.c_str(), &type, &data), SYSREG_OK) << w << " " << i;
            EXPECT_EQ(data, Dword((DWORD)i));
        }
    }
    reg.CloseKey(key);
}

// Covers the free functions, which take no store argument: they use the file named by the
// environment unless a store has been installed.
TEST(FileRegistry, DefaultStoreFollowsTheEnvironment)
{
    CTempRegistryDir dir("regdefault");
    // The temporary folder also directs the default path to its own file, so the calls below do
    // not touch another registry.
    EXPECT_EQ(SysRegistryPath(), dir.RegistryPath());
    HKEY key;
    ASSERT_EQ(SysRegCreateKey(HKEY_LOCAL_MACHINE, u"Env", &key, nullptr), SYSREG_OK);
    BYTE b[4] = {5, 0, 0, 0};
    ASSERT_EQ(SysRegSetValue(key, u"v", REG_DWORD, b, 4), SYSREG_OK);
    EXPECT_EQ(SysRegCloseKey(key), SYSREG_OK);
    EXPECT_NE(dir.ReadRegistryText().find("[HKEY_LOCAL_MACHINE\\Env]\ndword \"v\" 0x00000005\n"),
              std::string::npos);

    // An installed store takes the calls until it is removed again.
    CSysMemoryRegistry memory;
    // Installing returns the store that was installed before, here none.
    EXPECT_EQ(SysRegSetStore(&memory), nullptr);
    EXPECT_EQ(SysRegOpenKey(HKEY_LOCAL_MACHINE, u"Env", &key), SYSREG_NOT_FOUND);
    // Null removes the installed store and hands it back. This has to happen while the memory
    // store still exists, since later calls would otherwise go to a destroyed object.
    EXPECT_EQ(SysRegSetStore(nullptr), &memory);
    // The key is in the file still; the calls made while the memory store was installed did not
    // affect it.
    EXPECT_EQ(SysRegOpenKey(HKEY_LOCAL_MACHINE, u"Env", &key), SYSREG_OK);
    SysRegCloseKey(key);

    // Without the variable the path falls back to a fixed file name, and only the part after the
    // last slash is checked here.
    unsetenv("FIZZLO_REGISTRY");
    std::string path = SysRegistryPath();
    EXPECT_EQ(path.substr(path.rfind('/')), "/fizzlo-registry.txt");
    const char* binaryDir = getenv("FZ_BINARY_DIR");
    // The folder is checked only if the build tells where it is. Comparing with equivalent accepts
    // different spellings of one folder, such as a path through a link.
    if (binaryDir)
    {
        EXPECT_TRUE(
            std::filesystem::equivalent(path.substr(0, path.rfind('/')), std::string(binaryDir) + "/tests"));
    }
}
