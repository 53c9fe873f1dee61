/*
 * Checks how CResourceManager spreads resource ids over several archives. Each added archive gets
 * the next index and is known by its smallest and largest id; a request goes to the first one
 * whose range holds the id. The tests pack small archives, add them, and then ask for ids inside,
 * between and outside the ranges, also after archives have been removed. Because content follows
 * from the id, a delivered resource can be checked without knowing which archive it came from.
 */
#include "core/resources/CResourceManager.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class ResourceManagerTest : public ::testing::Test
{
protected:
    // Packs one archive of the ids, each entry holding TestBytes(id, 64 + id % 50).
    std::u16string Pack(const std::string& name, std::initializer_list<DWORD> ids)
    {
        // The size varies with the id, so a wrong entry usually shows by its length too: id
        // 0x10000 is 65536, and 65536 % 50 = 36 gives 100 bytes.
        CArchiveWriter writer;
        for (DWORD id : ids)
        {
            std::vector<BYTE> data = TestBytes(id, 64 + id % 50);
            EXPECT_EQ(writer.AddEntry(id, u"e", u"BIN", data.data(), data.size()), S_OK);
        }
        std::u16string path = m_Dir.WidePath(name);
        EXPECT_EQ(writer.WriteFile(path.c_str()), S_OK);
        return path;
    }

    // Returns false both when the manager refuses the id and when the bytes are wrong, but only
    // wrong bytes fail the test here. That lets callers expect a refusal.
    static bool Delivers(CResourceManager& manager, DWORD id)
    {
        void* data = nullptr;
        DWORD size = 0;
        if (!manager.GetResource(id, &data, &size))
            return false;
        bool same = std::vector<BYTE>((BYTE*)data, (BYTE*)data + size) == TestBytes(id, 64 + id % 50);
        std::free(data);
        EXPECT_TRUE(same) << id;
        return same;
    }

    CTestDir m_Dir;
};

TEST_F(ResourceManagerTest, RoutesIdsByRange)
{
    // The ranges, 65536 to 65541 and 30000 to 31001, do not overlap, so the order of adding does
    // not matter here.
    std::u16string gui = Pack("gui.arc", {0x10000, 0x10001, 0x10005});
    std::u16string sound = Pack("sound.arc", {30000, 30500, 31001});
    CResourceManager manager;
    EXPECT_EQ(manager.AddArchive(gui.c_str()), 0);
    EXPECT_EQ(manager.AddArchive(sound.c_str()), 1);
    EXPECT_EQ(manager.m_Archives[0]->m_nMinId, 0x10000u);
    EXPECT_EQ(manager.m_Archives[0]->m_nMaxId, 0x10005u);
    EXPECT_EQ(manager.m_Archives[1]->m_sPath.GetString(), sound);

    for (DWORD id : {0x10000u, 0x10005u, 30000u, 30500u, 31001u})
        EXPECT_TRUE(Delivers(manager, id)) << id;
    EXPECT_EQ(manager.FindArchive(0x10001), manager.GetArchive(0));
    EXPECT_EQ(manager.FindArchive(30500), manager.GetArchive(1));
    // Outside every range, and inside a range but absent.
    for (DWORD id : {0u, 29999u, 31002u, 0x10006u, 0xFFFFFFFFu})
        EXPECT_EQ(manager.FindArchive(id), nullptr) << id;
    // 30001 lies within the second archive's range, so that archive is chosen and then turns out
    // not to have it.
    EXPECT_FALSE(Delivers(manager, 30001));
    EXPECT_EQ(manager.GetArchive(2), nullptr);
    EXPECT_EQ(manager.GetArchive(-1), nullptr);

    DWORD packed = 0;
    EXPECT_EQ(manager.GetResourceSize(30500, &packed), 64u + 30500 % 50);
    EXPECT_GT(packed, 0u);
    EXPECT_EQ(manager.GetResourceSize(29999, nullptr), 0u);
    EXPECT_EQ(manager.GetTotalEntryCount(), 6u);
}

TEST_F(ResourceManagerTest, OnlyTheFirstArchiveWhoseRangeHoldsTheIdIsAsked)
{
    // The first range is 100 to 300 and covers 200 and 250, which only the second archive holds.
    // The manager does not go on after a miss, so adding order decides; 400 lies outside the first
    // range and gets through.
    std::u16string first = Pack("first.arc", {100, 300});
    std::u16string second = Pack("second.arc", {200, 250, 400});
    CResourceManager manager;
    ASSERT_EQ(manager.AddArchive(first.c_str()), 0);
    ASSERT_EQ(manager.AddArchive(second.c_str()), 1);
    EXPECT_FALSE(Delivers(manager, 200)) << "held by the second archive, but inside the first one's range";
    EXPECT_EQ(manager.GetResourceSize(250, nullptr), 0u);
    EXPECT_TRUE(Delivers(manager, 400));
    EXPECT_TRUE(Delivers(manager, 300));

    // Once the first archive is gone, the second one answers, at index 0.
    EXPECT_TRUE(manager.RemoveAt(0));
    EXPECT_EQ(manager.m_Archives.GetSize(), 1);
    EXPECT_EQ(manager.m_Archives[0]->m_sPath.GetString(), second);
    EXPECT_TRUE(Delivers(manager, 200));
    // Only index 0 is left after the removal, so 1 is now out of range.
    EXPECT_FALSE(manager.RemoveAt(1));
    EXPECT_FALSE(manager.RemoveAt(-1));
}

TEST_F(ResourceManagerTest, ArchivesThatDoNotOpenTakeNoIndex)
{
    std::u16string good = Pack("good.arc", {7});
    CArchiveWriter empty;
    std::u16string emptyPath = m_Dir.WidePath("empty.arc");
    ASSERT_EQ(empty.WriteFile(emptyPath.c_str()), S_OK);

    CResourceManager manager;
    // A failed add returns -2 and uses up no index, so the next archive that opens still gets 0.
    EXPECT_EQ(manager.AddArchive(m_Dir.WidePath("missing.arc").c_str()), -2);
    EXPECT_EQ(manager.AddArchive(u""), -2);
    EXPECT_EQ(manager.AddArchive(nullptr), -2);
    EXPECT_EQ(manager.AddArchive(emptyPath.c_str()), 0);
    // An archive without entries does open and takes an index, but its reversed range never
    // matches an id and so blocks no later archive.
    EXPECT_EQ(manager.m_Archives[0]->m_nMinId, 0xFFFFFFFFu);
    EXPECT_EQ(manager.m_Archives[0]->m_nMaxId, 0u);
    EXPECT_EQ(manager.AddArchive(good.c_str()), 1);
    EXPECT_TRUE(Delivers(manager, 7)) << "the empty archive's range holds no id";

    EXPECT_FALSE(manager.RemoveByPath(m_Dir.WidePath("missing.arc").c_str()));
    EXPECT_TRUE(manager.RemoveByPath(emptyPath.c_str()));
    // Removing the empty archive moves the good one from index 1 to 0.
    EXPECT_EQ(manager.GetArchive(0), manager.FindArchive(7));
    EXPECT_EQ(manager.RemoveAll(), 1);
    EXPECT_EQ(manager.m_Archives.GetSize(), 0);
    EXPECT_EQ(manager.FindArchive(7), nullptr);
    // Numbering starts at 0 again once everything has been removed.
    EXPECT_EQ(manager.AddArchive(good.c_str()), 0);
}
} // namespace
