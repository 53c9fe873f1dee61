#include "core/settings/CIniStore.h"
#include "platform/system/SysText.h"
#include "tests/alloc/FailingAllocation.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int SECTIONS = 40;

// A file of SECTIONS sections, each with a value and a text, written to path: the store's result.
int32_t SaveMany(const std::u16string& path, const char* text)
{
    CIniStore store;
    int32_t file = store.NewFile(TRUE);
    for (int i = 0; i < SECTIONS; ++i)
    {
        int32_t section = store.AddSection(file, ("section" + std::to_string(i)).c_str(), 0);
        store.SetInt(section, "value", i);
        store.SetString(section, "text", CWString(SysUtf8ToUtf16(text).c_str()));
    }
    return store.Save(file, path.c_str());
}
} // namespace

// A file built and saved with each allocation that can give null failing in turn, as malloc fails when
// memory runs out: the file on disk is the new one whole, or the old one as it was, never one that lacks
// a section or a value that could not be made.
TEST(SettingsStoreAllocation, ASaveWithoutMemoryWritesTheWholeFileOrNone)
{
    CTestDir dir;
    const std::u16string path = dir.WidePath("many.ino");
    ASSERT_EQ(SaveMany(path, "old"), 1);
    const std::vector<BYTE> old = ReadTestFile(dir.Path("many.ino"));
    ArmFailingNullHere(0);
    ASSERT_EQ(SaveMany(path, "new"), 1);
    const long count = CountedAllocations();
    DisarmFailingAllocation();
    ASSERT_GT(count, SECTIONS);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        WriteTestFile(dir.Path("many.ino"), old);
        testing::internal::CaptureStderr();
        ArmFailingNullHere(n);
        const int32_t result = SaveMany(path, "new");
        DisarmFailingAllocation();
        const std::string told = testing::internal::GetCapturedStderr();
        if (result == 1)
        {
            CIniStore store;
            store.SetScramble(TRUE);
            ASSERT_EQ(store.Load(path.c_str()), 0);
            EXPECT_EQ(store.m_Sections.GetSize(), SECTIONS);
            for (int i = 0; i < SECTIONS; ++i)
            {
                const CIniSection* section = store.FindSection(("section" + std::to_string(i)).c_str());
                ASSERT_NE(section, nullptr) << i;
                EXPECT_EQ(section->GetInt("value", -1), i);
                EXPECT_STREQ(section->FindValue("text"), "new");
            }
        }
        else
        {
            EXPECT_EQ(result, -3);
            EXPECT_EQ(told, "could not save " + dir.Path("many.ino").string() + ": out of memory\n");
            EXPECT_EQ(ReadTestFile(dir.Path("many.ino")), old);
        }
        EXPECT_EQ(TestFolderNames(dir.Path()), std::vector<std::string>{"many.ino"});
    }
}

// A settings file loaded into a store that holds another file, with each allocation of the load that can
// give null failing in turn, as when memory runs out: the load either takes the whole file,
// or fails with -4 (no memory) and adds no file and no section, so that a file read in part is never
// taken for one that lacks sections.
TEST(SettingsStoreAllocation, ALoadWithoutMemoryTakesNothingOfTheFile)
{
    CTestDir dir;
    const std::u16string path = dir.WidePath("many.ino");
    ASSERT_EQ(SaveMany(path, "old"), 1);
    auto storeWithOneFile = [](CIniStore& store) {
        store.SetScramble(TRUE);
        store.AddSection(store.NewFile(TRUE), "before", 0);
    };

    long count = 0;
    {
        CIniStore store;
        storeWithOneFile(store);
        ArmFailingNullHere(0);
        ASSERT_EQ(store.Load(path.c_str()), 1);
        count = CountedAllocations();
        DisarmFailingAllocation();
    }
    ASSERT_GT(count, SECTIONS);
    for (long n = 1; n <= count; ++n)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        CIniStore store;
        storeWithOneFile(store);
        ArmFailingNullHere(n);
        const int32_t result = store.Load(path.c_str());
        DisarmFailingAllocation();
        if (result >= 0)
        {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(store.m_Sections.GetSize(), SECTIONS + 1);
            EXPECT_EQ(store.GetInt(store.FindSectionIndex("section39"), "value", -1), 39);
        }
        else
        {
            EXPECT_EQ(result, -4);
            EXPECT_EQ(store.m_Files.GetSize(), 1);
            EXPECT_EQ(store.m_Sections.GetSize(), 1);
            EXPECT_EQ(store.FindSectionIndex("section0"), -1);
        }
        EXPECT_EQ(store.FindSectionIndex("before"), 0);
    }
}
