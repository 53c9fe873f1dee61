#include "core/graphics/CFrameSet.h"
#include "core/graphics/CPictureLoader.h"
#include "core/graphics/CSprite.h"
#include "tests/alloc/FailingAllocation.h"
#include "tests/support/CTestArchive.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
DWORD Plenty()
{
    return 0xFFFFFFFFu;
}

// The first frame of a set as letter rows; empty without one.
Picture FirstFrame(const CFrameSet* set)
{
    return set && set->m_nFrames > 0 ? PictureOf(set->m_pSurfaces[0]) : Picture{};
}
} // namespace

// Each allocation the loader's thread makes, failed in turn: decoding ahead stops there and the process
// goes on. The thread allocates nothing more, the pictures decoded before are handed over whole, and
// nothing leaks (the sanitizer build sees leaks).
TEST(PictureLoaderAllocation, AFailedAllocationStopsDecodingAhead)
{
    CTestArchive archive;
    archive.AddStrip(1001, {{"RG", "BK"}, {"WW", ".."}, {"YC", "oD"}});
    archive.AddStrip(1002, {{"GR"}});
    archive.AddSolidMask(1003, 3, 2, {0, 128});
    archive.AddStrip(1004, {{"BBB", "KKK"}, {"RRR", "GGG"}});
    archive.AddStrip(1005, {{"W"}});
    archive.Install();
    const std::vector<uintptr_t> ids = {1001, 1002, 1003, 1004, 1005};

    auto run = [&](long failAt, std::vector<uintptr_t>& decoded, std::vector<Picture>& frames) {
        CPictureLoader loader;
        loader.SetFreeMemoryQuery(Plenty);
        ArmFailingAllocation(failAt);
        bool started = loader.Start(&archive.Manager(), 0);
        loader.WaitUntilDone();
        loader.Stop();
        long made = CountedAllocations();
        DisarmFailingAllocation();
        EXPECT_TRUE(started);
        EXPECT_TRUE(loader.IsDone());
        CFrameSetCache cache;
        cache.SetKeeping(true);
        loader.HandOver(cache);
        decoded.clear();
        frames.clear();
        for (const CFrameSetCacheEntry& entry : cache.m_Entries)
        {
            decoded.push_back(entry.key);
            frames.push_back(FirstFrame(entry.pSet));
        }
        cache.SetKeeping(false);
        return made;
    };

    std::vector<uintptr_t> decoded;
    std::vector<Picture> whole;
    // Counted on a second run: the first also makes what the process makes once.
    run(0, decoded, whole);
    const long total = run(0, decoded, whole);
    ASSERT_EQ(decoded, ids);
    ASSERT_GT(total, (long)ids.size());

    std::set<size_t> stoppedAfter;
    for (long n = 1; n <= total; ++n)
    {
        SCOPED_TRACE(n);
        std::vector<Picture> frames;
        EXPECT_EQ(run(n, decoded, frames), n) << "the thread went on after the failed allocation";
        ASSERT_LT(decoded.size(), ids.size());
        EXPECT_EQ(decoded, std::vector<uintptr_t>(ids.begin(), ids.begin() + decoded.size()));
        EXPECT_EQ(frames, std::vector<Picture>(whole.begin(), whole.begin() + frames.size()));
        stoppedAfter.insert(decoded.size());
    }
    // A failure in every picture was met, the first one's included.
    EXPECT_EQ(stoppedAfter, (std::set<size_t>{0, 1, 2, 3, 4}));
}
