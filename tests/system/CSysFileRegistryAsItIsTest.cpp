// A registry file read as it is, as the full-screen keeper reads the game's.
#include "platform/system/CSysFileRegistry.h"
#include "tests/support/RegistryTestEnv.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const WCHAR kKey[] = u"SOFTWARE\\Velkoworks\\LumbraeService\\Settings";
const std::string kGameKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n";
} // namespace

// Read as it is: a key opened with creation writes nothing until a value comes; a file with lines that
// cannot be read is kept aside only before a write drops them.
TEST(CSysFileRegistryAsItIs, WritesOnlyValues)
{
    CTestDir dir;
    const fs::path path = dir.Path() / "registry.txt";
    const std::string text = kGameKey + "dword \"sound_vol\" 0x00000011\nnot a line\n";
    WriteTestFile(path, text);
    CSysFileRegistry store(path.string(), true);

    HKEY key = 0;
    DWORD disposition = 0;
    ASSERT_EQ(store.CreateKey(HKEY_LOCAL_MACHINE, kKey, &key, &disposition), SYSREG_OK);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    DWORD size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(store.QueryValue(key, u"propFSGameActive", nullptr, data, &size), SYSREG_NOT_FOUND);
    EXPECT_EQ(TestFolderNames(dir.Path()), std::vector<std::string>{"registry.txt"});
    EXPECT_EQ(ReadTestText(path), text);

    const BYTE zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(store.SetValue(key, u"propFSGameActive", REG_DWORD, zero, 4), SYSREG_OK);
    store.CloseKey(key);
    EXPECT_EQ(ReadTestText(dir.Path() / "registry.txt.unreadable"), text);
    const std::string after = ReadTestText(path);
    EXPECT_EQ(RegistryTextValue(after, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkoworks\\LumbraeService\\Settings",
                                "propFSGameActive"),
              (std::vector<BYTE>(zero, zero + 4)));
    EXPECT_EQ(RegistryTextValue(after, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Game", "sound_vol"),
              (std::vector<BYTE>{0x11, 0, 0, 0}));
}
