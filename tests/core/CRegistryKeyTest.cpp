/*
 * Checks CRegistryKey for the defaults it writes back, the arguments it refuses, when it flushes
 * and how it acts when its key did not open. The first fixture installs a store for the SysReg
 * functions and runs each test in memory and on a file; its helpers reach the same store without
 * the class, so tests can compare raw types and bytes. The store's counts of writes, flushes and
 * open keys show the side effects. The second fixture installs no store and uses the default one,
 * for name case, a second process and a damaged file.
 */
#include "core/settings/CRegistryKey.h"
#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "tests/support/RegistryTestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace
{
const WCHAR KEY_PATH[] = u"SOFTWARE\\Maker\\Game";

// Runs every test once on the in-memory registry and once on a registry file.
class RegistryKeyTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_store = MakeRegistryStore(GetParam(), m_dir.RegistryPath());
        // The SysReg functions get a plain pointer; the fixture keeps the ownership.
        SysRegSetStore(m_store.get());
    }
    void TearDown() override
    {
        // The keys are locals of the test body, so their destructors have run by now. The count
        // must be read while the store still exists.
        EXPECT_EQ(m_store->OpenKeyCount(), 0u); // every key was closed
        // Done before the fixture's members go, or the SysReg functions would keep a pointer to a
        // destroyed store.
        SysRegSetStore(nullptr);
    }

    // Stores a raw value under KEY_PATH.
    void Store(const WCHAR* name, DWORD type, std::vector<BYTE> data)
    {
        // Creates the key if it is missing, and closes it again so that the open count in TearDown
        // stays right.
        HKEY key;
        ASSERT_EQ(SysRegCreateKey(HKEY_LOCAL_MACHINE, KEY_PATH, &key, nullptr), SYSREG_OK);
        ASSERT_EQ(SysRegSetValue(key, name, type, data.data(), (DWORD)data.size()), SYSREG_OK);
        SysRegCloseKey(key);
    }
    // The raw value under KEY_PATH; false when missing.
    bool Load(const WCHAR* name, DWORD* type, std::vector<BYTE>* data)
    {
        HKEY key;
        if (SysRegOpenKey(HKEY_LOCAL_MACHINE, KEY_PATH, &key) != SYSREG_OK)
            return false;
        // Asked twice: without a buffer for the size, then with one for the data. If the first
        // query fails, the second is skipped, but the key is still closed.
        DWORD size = 0;
        bool ok = SysRegQueryValue(key, name, type, nullptr, &size) == SYSREG_OK;
        data->resize(size);
        ok = ok && SysRegQueryValue(key, name, type, data->data(), &size) == SYSREG_OK;
        SysRegCloseKey(key);
        return ok;
    }

    // Declared before the store, so it is destroyed after it and the directory outlives the store
    // that uses a file in it.
    CTempRegistryDir m_dir{"regkey"};
    std::unique_ptr<CSysRegistryStore> m_store;
};

} // namespace

TEST_P(RegistryKeyTest, ReadDwordWritesItsDefaultBack)
{
    CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
    ASSERT_NE(key.m_hKey, 0u);
    EXPECT_EQ(key.m_dwDisposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(key.ReadDword(u"Volume", 64), 64u);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Load(u"Volume", &type, &data));
    EXPECT_EQ(type, REG_DWORD);
    // 64 as four bytes, low byte first.
    EXPECT_EQ(data, (std::vector<BYTE>{64, 0, 0, 0}));
    // Changed behind the open key's back: the next read must fetch from the store, not from a
    // value remembered in the object.
    Store(u"Volume", REG_DWORD, {5, 0, 0, 0});
    EXPECT_EQ(key.ReadDword(u"Volume", 64), 5u); // the stored value, not the default
    EXPECT_FALSE(key.m_bDirty);                  // a written-back default does not count
}

TEST_P(RegistryKeyTest, ReadDwordValueTable)
{
    // Up to four bytes are taken as a number whatever the type: "5" with its terminator is 35 00
    // 00 00, so 0x35, and the two bytes 34 12 give 0x1234. "hello" with its terminator is 12
    // bytes, does not fit and counts as missing, so a default replaces it. A stored 0xDEF0 counts
    // as found even when the default is 3.
    struct Case
    {
        const char* what;
        DWORD storedType; // 0: nothing stored
        std::vector<BYTE> stored;
        DWORD defaultValue;
        DWORD expected;
        bool rewritten; // the default was written over (or in place of) the stored value
    } cases[] = {
        {"missing, no default", 0, {}, REG_NO_DEFAULT, REG_NO_DEFAULT, false},
        {"stored marker", REG_DWORD, {0xF0, 0xDE, 0, 0}, REG_NO_DEFAULT, 0xDEF0, false},
        {"stored marker, default", REG_DWORD, {0xF0, 0xDE, 0, 0}, 3, 0xDEF0, false},
        {"stored zero", REG_DWORD, {0, 0, 0, 0}, REG_NO_DEFAULT, 0, false},
        {"type is ignored", REG_SZ, RegSzBytes(u"5"), 9, 0x35, false},
        {"shorter value", 3, {0x34, 0x12}, 9, 0x1234, false},
        {"longer value", REG_SZ, RegSzBytes(u"hello"), 9, 9, true},
        {"longer value, no default", REG_SZ, RegSzBytes(u"hello"), REG_NO_DEFAULT, REG_NO_DEFAULT, false},
    };
    // Creating a key counts as a write, so it is done before the counting starts.
    Store(u"other", REG_DWORD, {0, 0, 0, 0}); // the key exists
    int index = 0;
    for (const Case& c : cases)
    {
        // The names run va, vb, vc and so on, so no case finds what an earlier one stored.
        std::u16string name = u"v" + std::u16string(1, (char16_t)(u'a' + index++));
        if (c.storedType)
            Store(name.c_str(), c.storedType, c.stored);
        // Taken after the case's own Store, so the difference below counts only what ReadDword
        // writes.
        unsigned writes = m_store->WriteCount();
        {
            CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
            EXPECT_EQ(key.ReadDword(name.c_str(), c.defaultValue), c.expected) << c.what;
        }
        EXPECT_EQ(m_store->WriteCount() - writes, c.rewritten ? 1u : 0u) << c.what;
        DWORD type = 0;
        std::vector<BYTE> data;
        bool present = Load(name.c_str(), &type, &data);
        // Without a default, a missing value must stay missing: the read may not create it.
        EXPECT_EQ(present, c.storedType != 0 || c.rewritten) << c.what;
        if (c.rewritten)
        {
            // The default replaces the type too: what was a REG_SZ is now a REG_DWORD.
            EXPECT_EQ(type, REG_DWORD) << c.what;
            EXPECT_EQ(data, (std::vector<BYTE>{(BYTE)c.defaultValue, 0, 0, 0})) << c.what;
        }
        else if (present)
        {
            EXPECT_EQ(type, c.storedType) << c.what;
            EXPECT_EQ(data, c.stored) << c.what;
        }
    }
}

TEST_P(RegistryKeyTest, ReadStringTable)
{
    Store(u"empty", REG_SZ, RegSzBytes(u""));
    Store(u"text", REG_SZ, RegSzBytes(u"abc"));
    // Read as UTF-16 with the low byte first, 42 00 41 00 is "BA". The four bytes hold no
    // terminator, so the reader has to end the text itself.
    Store(u"number", REG_DWORD, {0x42, 0, 0x41, 0});
    // Opened without asking for creation; a missing text still gets its default written through
    // this key.
    CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, FALSE);
    ASSERT_NE(key.m_hKey, 0u);
    // A stored empty text is a value and is not replaced by the default. A null name gives an
    // empty text, not the default, and writes nothing. Only a missing value with a default causes
    // a write.
    struct
    {
        const WCHAR* name;
        const WCHAR* defaultValue;
        std::u16string expected;
        bool writes;
    } cases[] = {
        {u"empty", u"x", u"", false},       {u"text", u"1.0", u"abc", false},
        {u"number", nullptr, u"BA", false}, {u"missing", nullptr, u"", false},
        {nullptr, u"1.0", u"", false},      {u"ResFilter", u"1.0", u"1.0", true},
    };
    for (const auto& c : cases)
    {
        unsigned writes = m_store->WriteCount();
        CWString got = key.ReadString(c.name, c.defaultValue);
        EXPECT_EQ(std::u16string(got.GetString()), c.expected);
        EXPECT_EQ(m_store->WriteCount() - writes, c.writes ? 1u : 0u);
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Load(u"ResFilter", &type, &data));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, RegSzBytes(u"1.0"));
    EXPECT_FALSE(Load(u"missing", &type, &data));
}

// A null name or text is refused before it reaches the store, and a refused write does not mark
// the key dirty.
TEST_P(RegistryKeyTest, WritesNeedReadableTexts)
{
    CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
    EXPECT_FALSE(key.WriteString(u"name", nullptr));
    EXPECT_FALSE(key.WriteString(nullptr, u"value"));
    EXPECT_FALSE(key.WriteDword(nullptr, 1));
    EXPECT_FALSE(key.m_bDirty);
    EXPECT_EQ(m_store->WriteCount(), 1u); // only the key's creation
    EXPECT_TRUE(key.WriteString(u"name", u"value"));
    EXPECT_TRUE(key.WriteDword(u"count", 3));
    EXPECT_EQ(std::u16string(key.ReadString(u"name", nullptr).GetString()), u"value");
    EXPECT_EQ(key.ReadDword(u"count", REG_NO_DEFAULT), 3u);
}

TEST_P(RegistryKeyTest, FlushOnCloseOnlyAfterWriteDword)
{
    // A flush needs both the flag given to the constructor and a WriteDword. A WriteString alone
    // does not count, nor does a default that ReadDword writes back.
    struct
    {
        BOOL flushOnClose;
        bool writeString;
        bool writeDword;
        unsigned flushes;
    } cases[] = {
        {TRUE, false, false, 0},
        {TRUE, true, false, 0},
        {TRUE, false, true, 1},
        {FALSE, false, true, 0},
    };
    for (const auto& c : cases)
    {
        unsigned before = m_store->FlushCount();
        {
            // The inner block ends the key's life before the flushes are counted, since the flush
            // comes with the closing.
            CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE, c.flushOnClose);
            key.ReadDword(u"propFSGameActive", REG_NO_DEFAULT);
            // In the first case this stores the 7, later ones find it; either way the key must not
            // become dirty.
            key.ReadDword(u"other", 7);
            if (c.writeString)
                key.WriteString(u"s", u"x");
            if (c.writeDword)
                key.WriteDword(u"propFSGameActive", 0);
            EXPECT_EQ(key.m_bDirty, c.writeDword ? TRUE : FALSE);
            EXPECT_EQ(m_store->FlushCount(), before); // nothing before closing
        }
        EXPECT_EQ(m_store->FlushCount() - before, c.flushes);
    }
}

TEST_P(RegistryKeyTest, KeyThatDidNotOpenFails)
{
    // Asks for a flush on closing as well, so the destructor also runs with that flag and no open
    // key.
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nobody", FALSE, TRUE);
    EXPECT_EQ(key.m_hKey, 0u);
    // The default is still returned although there is no key to write it to.
    EXPECT_EQ(key.ReadDword(u"v", 64), 64u);
    EXPECT_EQ(key.ReadDword(u"v", REG_NO_DEFAULT), REG_NO_DEFAULT);
    EXPECT_EQ(std::u16string(key.ReadString(u"s", u"1.0").GetString()), u"1.0");
    EXPECT_EQ(std::u16string(key.ReadString(u"s", nullptr).GetString()), u"");
    EXPECT_FALSE(key.WriteDword(u"v", 1));
    EXPECT_FALSE(key.WriteString(u"s", u"x"));
    EXPECT_EQ(m_store->WriteCount(), 0u);
    HKEY probe;
    // None of the calls above may have created the key on the way. The probe is not opened, so it
    // needs no closing.
    EXPECT_EQ(SysRegOpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nobody", &probe), SYSREG_NOT_FOUND);
}

// The parameter picks the store: false is the one in memory, true the file. The names end the test
// names, so a failure shows which store it was.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryKeyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

namespace
{
// The file registry named by FIZZLO_REGISTRY, through the default store.
class RegistryKeyFileTest : public ::testing::Test
{
protected:
    CTempRegistryDir m_dir{"regkeyfile"};
};
} // namespace

TEST_F(RegistryKeyFileTest, NamesMatchInAnyCaseAndTextsKeepTheirCharacters)
{
    // Besides letters outside ASCII it holds quotes and brackets, which the registry file uses in
    // its own syntax and must keep apart from the text.
    const WCHAR text[] = u"Gr\u00fc\u00dfe \u0416\u20ac \"q\" 100% [x]";
    {
        // Closed at the end of the block, so the second key reads what the store kept, not what
        // this object holds.
        CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\Spiel \u00fc", TRUE);
        EXPECT_TRUE(key.WriteDword(u"Volume", 80));
        EXPECT_TRUE(key.WriteString(u"Name \u0416", text));
    }
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"software\\MAKER\\spiel \u00fc", FALSE);
    ASSERT_NE(key.m_hKey, 0u);
    // Nothing was asked to be created, so the disposition stays 0 even though the key was found.
    EXPECT_EQ(key.m_dwDisposition, 0u);
    EXPECT_EQ(key.ReadDword(u"VOLUME", REG_NO_DEFAULT), 80u);
    EXPECT_EQ(std::u16string(key.ReadString(u"name \u0416", nullptr).GetString()), text);
    // The file holds UTF-8. The "e" is a literal of its own because directly after \x9F it would
    // be read as another hex digit.
    EXPECT_NE(m_dir.ReadRegistryText().find("sz \"Name \xD0\x96\" \"Gr\xC3\xBC\xC3\x9F"
                                            "e"),
              std::string::npos)
        << m_dir.ReadRegistryText();
}

TEST_F(RegistryKeyFileTest, AnotherProcessSeesAWriteAtOnce)
{
    // Stays open through the whole test, so both directions are tried against a process that
    // already holds the key.
    CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
    EXPECT_EQ(key.ReadDword(u"propFSGameActive", REG_NO_DEFAULT), REG_NO_DEFAULT);
    // The child writes and dies without any clean-up.
    pid_t child = ForkChild([] {
        // Creation is not asked for, so this works only if the key created by the parent is
        // already visible here. The result travels back as the exit code.
        CRegistryKey other(HKEY_LOCAL_MACHINE, KEY_PATH, FALSE);
        return other.WriteDword(u"propFSGameActive", 3) ? 0 : 1;
    });
    ASSERT_EQ(WaitChild(child), 0);
    // The parent must notice the child's 3, though its own key was opened before the child wrote.
    EXPECT_EQ(key.ReadDword(u"propFSGameActive", REG_NO_DEFAULT), 3u);
    // The key is neither closed nor asked to flush before the next child looks for the 4.
    key.WriteDword(u"propFSGameActive", 4);
    child = ForkChild([] {
        CRegistryKey other(HKEY_LOCAL_MACHINE, KEY_PATH, FALSE);
        return other.ReadDword(u"propFSGameActive", REG_NO_DEFAULT) == 4 ? 0 : 1;
    });
    EXPECT_EQ(WaitChild(child), 0);
}

TEST_F(RegistryKeyFileTest, DamagedFileReadsAsMissingValues)
{
    {
        // The block closes the stream, so the text is in the file before the key is opened.
        std::ofstream out(m_dir.RegistryPath(), std::ios::binary);
        out << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n\xff\xfe\x00garbage\ndword \"Volume\" 0xZZ\n"
               "sz \"ResFilter\" \"1.0\n[[[[\n";
    }
    CRegistryKey key(HKEY_LOCAL_MACHINE, KEY_PATH, TRUE);
    ASSERT_NE(key.m_hKey, 0u);
    // The section line comes before the damage and is still understood, so the key is opened, not
    // created anew.
    EXPECT_EQ(key.m_dwDisposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(key.ReadDword(u"Volume", 64), 64u);
    EXPECT_EQ(std::u16string(key.ReadString(u"ResFilter", u"1.0").GetString()), u"1.0");
    // Without a default only a stored value can give 64, so the one written back two reads earlier
    // must have reached the store.
    EXPECT_EQ(key.ReadDword(u"Volume", REG_NO_DEFAULT), 64u);
}
