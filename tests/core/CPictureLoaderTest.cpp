#include "core/graphics/CPictureLoader.h"
#include "core/graphics/CFrameSet.h"
#include "core/graphics/CSprite.h"
#include "platform/system/SysFatal.h"
#include "platform/system/SysText.h"
#include "tests/support/CTestArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

namespace
{
// Every frame of a set as letter rows, with the colour key of each.
std::vector<std::pair<Picture, COLORREF>> FramesOf(const CFrameSet* set)
{
    std::vector<std::pair<Picture, COLORREF>> frames;
    for (int32_t i = 0; set && i < set->m_nFrames; ++i)
        frames.emplace_back(PictureOf(set->m_pSurfaces[i]), set->m_pSurfaces[i].GetColorKey());
    return frames;
}

// The set a sprite makes of the id, read from the archive as the game reads it.
std::vector<std::pair<Picture, COLORREF>> LoadedFrames(CResourceArchive* archive, DWORD id)
{
    void* data = nullptr;
    DWORD size = 0;
    if (!archive->ReadById(id, &data, &size))
        return {};
    CSprite sprite;
    sprite.LoadMemory(data, size, 0, 0);
    return FramesOf(sprite.m_pFrames);
}

std::vector<uintptr_t> KeysOf(const CFrameSetCache& cache)
{
    std::vector<uintptr_t> keys;
    for (const CFrameSetCacheEntry& entry : cache.m_Entries)
        keys.push_back(entry.key);
    return keys;
}

// The free memory the loader reads: each reading gives the figure, then takes a step off it, as the
// decoding uses memory.
std::atomic<uint64_t> g_nFree{0};
std::atomic<uint64_t> g_nStep{0};
std::atomic<int> g_nReadings{0};
DWORD ReadFree()
{
    ++g_nReadings;
    uint64_t free = g_nFree.load();
    g_nFree = free > g_nStep ? free - g_nStep : 0;
    return free > 0xFFFFFFFFu ? 0xFFFFFFFFu : (DWORD)free;
}

std::vector<int> g_Fatal;
void RecordFatal(const WCHAR*)
{
    g_Fatal.push_back(1);
}
} // namespace

// Each eBM entry is decoded as a sprite would decode it and handed to a keeping cache under its id, held
// by the keeping alone; other entries and pictures that do not decode are passed over.
TEST(CPictureLoader, DecodesThePicturesAsASpriteDoesAndHandsThemToTheCache)
{
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG", "BK"}, {"WW", ".."}, {"YC", "oD"}}, 0xF81F);
    archive.AddSolidMask(1002, 3, 2, {0, 128});
    archive.AddBytes(1003, {1, 2, 3}, u"INI");
    archive.AddBytes(1004, {1, 2, 3, 4}, u"EBM");
    archive.AddStrip(1005, {{"B"}});
    archive.Install();

    CPictureLoader loader;
    ASSERT_TRUE(loader.Start(&archive.Manager(), 0));
    EXPECT_FALSE(loader.Start(&archive.Manager(), 0)); // once
    loader.WaitUntilDone();
    EXPECT_TRUE(loader.IsDone());

    CFrameSetCache cache;
    // Not keeping: the sets wait for a cache that keeps them.
    EXPECT_EQ(loader.HandOver(cache), 0);
    EXPECT_EQ(cache.GetCount(), 0);
    cache.SetKeeping(true);
    EXPECT_EQ(loader.HandOver(cache), 3);
    EXPECT_EQ(KeysOf(cache), (std::vector<uintptr_t>{1001, 1002, 1005}));
    for (DWORD id : {1001u, 1002u, 1005u})
    {
        SCOPED_TRACE(id);
        CFrameSet* set = cache.Find(id);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_pKey, id);
        EXPECT_EQ(set->m_nRefs, 1);
        EXPECT_EQ(FramesOf(set), LoadedFrames(archive.Archive(), id));
    }
    EXPECT_EQ(FramesOf(cache.Find(1001)).size(), 3u);
    EXPECT_EQ(loader.HandOver(cache), 0); // nothing twice

    // Letting the keeping go frees them (the sanitizer build sees a leak otherwise).
    cache.SetKeeping(false);
    EXPECT_EQ(cache.GetCount(), 0);
}

// A key the cache has already keeps its set (a sprite shares it); the loader's copy is freed.
TEST(CPictureLoader, KeepsTheCachedSetOfAKey)
{
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG"}});
    archive.AddStrip(1002, {{"GR"}});
    archive.Install();
    CFrameSetCache cache;
    cache.SetKeeping(true);
    CSprite own;
    own.Create(1);
    own.m_pFrames->m_pKey = 1001;
    cache.Add(own.m_pFrames, 1001);

    CPictureLoader loader;
    ASSERT_TRUE(loader.Start(&archive.Manager(), 0));
    loader.WaitUntilDone();
    EXPECT_EQ(loader.HandOver(cache), 1);
    EXPECT_EQ(cache.Find(1001), own.m_pFrames);
    EXPECT_EQ(own.m_pFrames->m_nRefs, 2);
    ASSERT_NE(cache.Find(1002), nullptr);
    cache.SetKeeping(false);
    EXPECT_EQ(KeysOf(cache), (std::vector<uintptr_t>{1001}));
    cache.Remove(1001);
}

// An id is read only from the archive the manager would read it from: the first whose range holds it.
TEST(CPictureLoader, ReadsEachIdFromTheArchiveTheManagerChooses)
{
    CTestArchive first;
    first.AddStrip(1000, {{"R"}});
    first.AddStrip(3000, {{"G"}});
    first.Install();
    CTestArchive second;
    second.AddStrip(2500, {{"B"}}); // inside the first archive's range: the game never reads it here
    second.AddStrip(4000, {{"W"}});
    second.Install();
    ASSERT_GE(first.Manager().AddArchive(second.Archive()->GetPath().GetString()), 0);

    CPictureLoader loader;
    ASSERT_TRUE(loader.Start(&first.Manager(), 0));
    loader.WaitUntilDone();
    CFrameSetCache cache;
    cache.SetKeeping(true);
    EXPECT_EQ(loader.HandOver(cache), 3);
    EXPECT_EQ(KeysOf(cache), (std::vector<uintptr_t>{1000, 3000, 4000}));
    EXPECT_EQ(FramesOf(cache.Find(4000)), LoadedFrames(second.Archive(), 4000));
    cache.SetKeeping(false);
}

// A read that fails is left to the game's own read: no retries, no fatal error, the rest goes on.
TEST(CPictureLoader, PassesOverAnEntryItCannotRead)
{
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG"}});
    archive.AddStrip(1002, {{"GR", "RG"}});
    archive.Install();
    // The last entry's data cut short.
    std::filesystem::path path = SysUtf16ToUtf8(archive.Archive()->GetPath().GetString());
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4);

    g_Fatal.clear();
    SysSetFatalSink(RecordFatal);
    CPictureLoader loader;
    ASSERT_TRUE(loader.Start(&archive.Manager(), 0));
    loader.WaitUntilDone();
    SysSetFatalSink(nullptr);
    EXPECT_TRUE(g_Fatal.empty());
    CFrameSetCache cache;
    cache.SetKeeping(true);
    EXPECT_EQ(loader.HandOver(cache), 1);
    EXPECT_EQ(KeysOf(cache), (std::vector<uintptr_t>{1001}));
    cache.SetKeeping(false);
}

// Stopped early, the loader ends at once and, going, frees what it never handed over (the sanitizer
// build sees a leak otherwise).
TEST(CPictureLoader, StopsAndFreesWhatItKept)
{
    CTestArchive archive;
    for (DWORD id = 1000; id < 1040; ++id)
        archive.AddSolidStrip(id, 200, 200, {0x1234, 0x4321});
    archive.Install();
    CPictureLoader loader;
    EXPECT_FALSE(loader.Start(nullptr, 0));
    ASSERT_TRUE(loader.Start(&archive.Manager(), 0));
    loader.Stop();
    EXPECT_TRUE(loader.IsDone());
    loader.WaitUntilDone();
}

// Decoding ahead goes on while the free memory is at least the floor plus twice the unpacked size of
// every picture it would decode (pictures only, each counted in the archive it is read from), and stops
// for good at the first picture that finds less; the sets decoded before stay.
TEST(CPictureLoader, DecodesAheadOnlyWhileTheFreeMemoryCoversTheFloorAndEveryPicture)
{
    CTestArchive first;
    first.AddSolidStrip(1000, 40, 30, {0x1234, 0x4321});
    first.AddBytes(2000, std::vector<BYTE>(5000, 7), u"INI"); // not a picture: costs nothing
    first.AddSolidStrip(3000, 20, 10, {0xF800});
    first.Install();
    CTestArchive second;
    second.AddSolidStrip(2500, 200, 200, {0x07E0}); // read from the first archive: costs nothing here
    second.AddSolidStrip(4000, 30, 30, {0x001F});
    second.Install();
    ASSERT_GE(first.Manager().AddArchive(second.Archive()->GetPath().GetString()), 0);
    // A picture may decode to twice its unpacked size.
    const uint64_t cost =
        2 * (first.Archive()->GetSizeById(1000, nullptr) + first.Archive()->GetSizeById(3000, nullptr) +
             second.Archive()->GetSizeById(4000, nullptr));
    const DWORD floor = 8000000;
    const uint64_t needed = floor + cost;
    const uint64_t step = 100000;

    struct SCase
    {
        const char* name;
        DWORD floor;
        uint64_t free;
        uint64_t step;
        std::vector<uintptr_t> decoded;
    };
    const SCase cases[] = {
        {"nothing free", floor, 0, 0, {}},
        {"the floor alone", floor, floor, 0, {}},
        {"one byte short of the whole cost", floor, needed - 1, 0, {}},
        {"the whole cost", floor, needed, 0, {1000, 3000, 4000}},
        {"plenty", floor, 0xFFFFFFFFu, step, {1000, 3000, 4000}},
        {"used up after two pictures", floor, needed + step + step / 2, step, {1000, 3000}},
        {"used up after one picture", floor, needed + step / 2, step, {1000}},
        {"no floor", 0, cost, 0, {1000, 3000, 4000}},
        {"no floor, one byte short", 0, cost - 1, 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_nFree = c.free;
        g_nStep = c.step;
        g_nReadings = 0;
        CPictureLoader loader;
        loader.SetFreeMemoryQuery(ReadFree);
        ASSERT_TRUE(loader.Start(&first.Manager(), c.floor));
        loader.WaitUntilDone();
        EXPECT_TRUE(loader.IsDone());
        // Read once a picture, up to the one that found too little.
        EXPECT_EQ(g_nReadings.load(), (int)std::min<size_t>(c.decoded.size() + 1, 3));
        CFrameSetCache cache;
        cache.SetKeeping(true);
        EXPECT_EQ(loader.HandOver(cache), (int32_t)c.decoded.size());
        EXPECT_EQ(KeysOf(cache), c.decoded);
        for (uintptr_t id : c.decoded)
            EXPECT_EQ(FramesOf(cache.Find(id)),
                      LoadedFrames(id == 4000 ? second.Archive() : first.Archive(), (DWORD)id));
        cache.SetKeeping(false);
    }
}
