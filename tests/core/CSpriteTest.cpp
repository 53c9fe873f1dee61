/*
 * Checks CSprite and the frame set cache behind it: loading strips from memory and archives,
 * stepping and stopping the animation, drawing, and sharing one frame set between sprites.
 * Pictures are built in memory and handed over as heap blocks, and the results are read from the
 * sprite's fields, from reference counts and from the pixels drawn. A sprite holds its own
 * animation state but only a counted reference to its frames. Tests that load with a key go
 * through the global g_FrameSetCache, so they release their sprites, or let them go out of scope,
 * to leave no entry behind for the next test.
 */
#include "core/graphics/CSprite.h"
#include "core/graphics/CFrameSetCache.h"
#include "core/resources/CResourceArchive.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "tests/support/KitPictures.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/CArchiveWriter.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace
{
// Makes a fresh malloc copy for each load, because the loader takes the block over and frees it;
// the vector stays usable for another load.
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Loads a copy of the bytes. With the default key 0 the set is not cached, so two such loads give
// two separate sets.
HRESULT LoadBytes(CSprite& s, const std::vector<BYTE>& bytes, uintptr_t key = 0)
{
    return s.LoadMemory(Block(bytes), bytes.size(), 0, key);
}

// A strip of n frames of 1 x 1 pixels: red, green, blue, white, ...
std::vector<BYTE> Strip(DWORD frames)
{
    // The colours repeat after five frames, so frame 5 would be red again like frame 0.
    const WORD colors[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFFE0};
    std::vector<WORD> px;
    for (DWORD i = 0; i < frames; ++i)
        px.push_back(colors[i % 5]);
    // The picture is as wide as it has frames, each one pixel wide: Strip(3) is 3 x 1 pixels, cut
    // into three frames.
    return EbmWrite565(frames, 1, px, frames, 1, 0x0000FF00);
}

// What one tick gives: the result of Tick and the frame shown after it.
struct Step
{
    HRESULT hr;
    int32_t frame;
};

// The sprite's answers to a run of ticks.
std::vector<Step> Ticks(CSprite& s, int n)
{
    std::vector<Step> out;
    for (int i = 0; i < n; ++i)
    {
        HRESULT hr = s.Tick();
        out.push_back({hr, s.m_nCurFrame});
    }
    return out;
}

// This and the stream operator stand in the namespace of Step, where the vector comparison and the
// test framework's printing find them by argument lookup.
bool operator==(const Step& a, const Step& b)
{
    return a.hr == b.hr && a.frame == b.frame;
}

// The result is printed in hex, as error codes are usually written; the stream is set back to
// decimal for the frame.
std::ostream& operator<<(std::ostream& os, const Step& s)
{
    return os << "{" << std::hex << s.hr << std::dec << "," << s.frame << "}";
}
} // namespace

// Each row runs a sprite of three frames. At speed 3 the first three ticks only count and the
// fourth moves on. With stop set, the tick that would leave the strip returns END once and keeps
// the frame; the ticks after it return 0 because the animation no longer runs. The last row shows
// that wrapping is no modulo: from frame 0 a step of 5 gives 0, not 5 % 3 = 2.
TEST(Sprite, TickTable)
{
    const HRESULT END = ERR_ANIMATION_ENDED;
    const struct
    {
        const char* name;
        int32_t speed, step, stop, start;
        std::vector<Step> want;
    } cases[] = {
        {"speed 0 advances every tick and wraps", 0, 1, 0, 0, {{0, 1}, {0, 2}, {0, 0}, {0, 1}}},
        {"speed 3 advances every fourth tick",
         3,
         1,
         0,
         0,
         {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 2}}},
        {"stop at the last frame", 0, 1, 1, 0, {{0, 1}, {0, 2}, {END, 2}, {0, 2}, {0, 2}}},
        {"backwards with stop", 0, -1, 1, 1, {{0, 0}, {END, 0}, {0, 0}}},
        {"backwards wraps to the last", 0, -1, 0, 0, {{0, 2}, {0, 1}, {0, 0}, {0, 2}}},
        {"a step past both ends", 0, 5, 0, 1, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases)
    {
        CSprite s;
        ASSERT_EQ(LoadBytes(s, Strip(3)), S_OK);
        s.SetAnimation(1, c.speed, c.step, c.stop, 0);
        // The start frame is written straight into the field, so the wrapping and stopping rules
        // of SetFrame play no part here.
        s.m_nCurFrame = c.start;
        EXPECT_EQ(Ticks(s, (int)c.want.size()), c.want) << c.name;
        // Rows that expect END anywhere must leave the sprite stopped, the others running.
        bool ended = std::any_of(c.want.begin(), c.want.end(), [&](const Step& st) { return st.hr == END; });
        EXPECT_EQ(s.m_bAnimAuto, ended ? 0 : 1) << c.name; // an ended animation stops running
    }

    // Not running, or without frames: nothing changes.
    CSprite idle;
    ASSERT_EQ(LoadBytes(idle, Strip(3)), S_OK);
    idle.SetAnimation(0, 0, 1, 0, 0);
    EXPECT_EQ(Ticks(idle, 2), (std::vector<Step>{{0, 0}, {0, 0}}));
    // The tick counter stands still as well, so a sprite started later does not begin partway
    // through a frame's time.
    EXPECT_EQ(idle.m_nTick, 0);
    CSprite empty;
    empty.SetAnimation(1, 0, 1, 0, 0);
    EXPECT_EQ(Ticks(empty, 2), (std::vector<Step>{{0, 0}, {0, 0}}));
}

// A signed comparison would find the tick counter above -2 at once and advance on the first tick.
TEST(Sprite, SpeedIsComparedUnsigned)
{
    CSprite s;
    ASSERT_EQ(LoadBytes(s, Strip(3)), S_OK);
    s.SetAnimation(1, -2, 1, 0, 0); // 0xFFFFFFFE: practically never advances
    EXPECT_EQ(Ticks(s, 3), (std::vector<Step>{{0, 0}, {0, 0}, {0, 0}}));
}

// With three frames and no stop, SetFrame wraps: 3 gives 0 and -1 gives 2. With stop it clamps
// instead and ends the animation: 7 gives 2 and -4 gives 0, both no longer running.
TEST(Sprite, SetFrameAndAnimationSentinels)
{
    CSprite s;
    ASSERT_EQ(LoadBytes(s, Strip(3)), S_OK);
    const struct
    {
        int32_t stop, n, frame, running;
    } cases[] = {
        {0, 1, 1, 1}, {0, 3, 0, 1}, {0, -1, 2, 1}, {1, 7, 2, 0}, {1, -4, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Running is set to 1 anew for each row, since the row before may have ended the
        // animation. The last argument -1 keeps the tick counter.
        s.SetAnimation(1, CSprite::KEEP_SPEED, CSprite::KEEP_STEP, c.stop, -1);
        s.SetFrame(c.n);
        EXPECT_EQ(s.m_nCurFrame, c.frame) << c.n;
        EXPECT_EQ(s.m_bAnimAuto, c.running) << c.n;
    }

    s.SetAnimation(1, 7, -2, 1, 5);
    // Only running and stop change here; speed 7, step -2 and tick 5 from the call before must
    // survive the keep values.
    s.SetAnimation(0, CSprite::KEEP_SPEED, CSprite::KEEP_STEP, 0, -1);
    int32_t running, step, stop, tick;
    uint32_t speed;
    s.GetAnimation(&running, &speed, &step, &stop, &tick);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(speed, 7u);
    EXPECT_EQ(step, -2);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(tick, 5);
    // A tick of 0 is a real value, not a request to keep the old one, so the counter goes from 5
    // to 0.
    s.SetAnimation(1, CSprite::KEEP_SPEED, CSprite::KEEP_STEP, 1, 0);
    s.GetAnimation(&running, &speed, &step, &stop, &tick);
    EXPECT_EQ(tick, 0);
    EXPECT_EQ(running, 1);
    // SetPlaying returns the state before the call: 1 the first time, 0 the second.
    EXPECT_EQ(s.SetPlaying(0), 1);
    EXPECT_EQ(s.SetPlaying(0), 0);

    // Without frames the frame is stored as given.
    CSprite empty;
    empty.SetFrame(9);
    EXPECT_EQ(empty.m_nCurFrame, 9);
    EXPECT_EQ(empty.GetFrameSurface(), nullptr);
    EXPECT_EQ(empty.Draw(nullptr, -1, 0, 0), E_OUTOFMEMORY);
}

TEST(Sprite, StripGivesFramesWithTheHeaderKey)
{
    std::vector<WORD> px(96 * 32);
    // Each pixel holds its own position: y stays below 64, so x * 64 + y is unique, and the
    // largest value, 95 * 64 + 31 = 6111, fits a WORD.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x)
            px[(size_t)(y * 96 + x)] = (WORD)(x * 64 + y);
    CSprite s;
    ASSERT_EQ(LoadBytes(s, EbmWrite565(96, 32, px, 3, 32, 0x0000FF00)), S_OK);
    ASSERT_EQ(s.GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        CGameSurface* f = s.GetFrameSurface(i);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetWidth(), 32);
        EXPECT_EQ(f->GetHeight(), 32);
        EXPECT_EQ(f->GetColorKey(), 0x0000FF00u);
        // Pixel (5, 7) of frame i comes from column i * 32 + 5 of the strip. For frame 1 that is
        // column 37, and 37 * 64 + 7 = 2375.
        EXPECT_EQ(PixelAt(*f, 5, 7), (WORD)((i * 32 + 5) * 64 + 7)) << i;
    }
    EXPECT_EQ(s.GetSize(1).cx, 32);

    CSprite one;
    // A frame count of 0 means one frame of the full width, and the header's key still applies.
    ASSERT_EQ(LoadBytes(one, EbmWrite565(96, 32, px, 0, 32, 0x0000FF00)), S_OK);
    ASSERT_EQ(one.GetFrameCount(), 1);
    EXPECT_EQ(one.GetSize().cx, 96);
    EXPECT_EQ(one.GetFrameSurface()->GetColorKey(), 0x0000FF00u);

    CSprite png;
    // A PNG brings no key from an EBM header, so the frame gets the default COLOR_KEY.
    ASSERT_EQ(LoadBytes(png, TwoPixelPng()), S_OK);
    ASSERT_EQ(png.GetFrameCount(), 1);
    EXPECT_EQ(png.GetFrameSurface()->GetColorKey(), COLOR_KEY);
}

// The strip is 12 pixels wide. Three frames of 5 would need 15, and 0x80000000 frames of 2 need
// 2^32 pixels, which is 0 in 32 bits and would seem to fit if the product were not checked in a
// wider type or by division.
TEST(Sprite, StripGeometryIsCheckedBeforeUse)
{
    std::vector<WORD> px(12, 0x1234);
    const struct
    {
        const char* name;
        DWORD frames, frameWidth;
    } cases[] = {
        {"frame width 0", 3, 0},
        {"frames wider than the strip", 3, 5},
        {"a huge count", 0xFFFFFFFF, 1},
        {"count times width wraps 32 bits", 0x80000000u, 2},
    };
    for (const auto& c : cases)
    {
        // The picture is written with a frame width of 4, then bytes 24 to 27 of the header are
        // overwritten with the width under test, low byte first: 5 becomes 05 00 00 00.
        std::vector<BYTE> bytes = EbmWrite565(12, 1, px, c.frames, 4);
        for (int i = 0; i < 4; ++i)
            bytes[24 + (size_t)i] = (BYTE)(c.frameWidth >> (8 * i));
        CSprite s;
        // Values other than the defaults are set first, so that the reset made by the failed load
        // can be seen: the step goes from 2 back to 1.
        s.SetAnimation(1, 0, 2, 1, 3);
        EXPECT_EQ(LoadBytes(s, bytes), ERR_BAD_DATA) << c.name;
        EXPECT_EQ(s.GetFrameCount(), 0) << c.name;
        EXPECT_EQ(s.m_nAnimStep, 1) << c.name; // defaults restored
        EXPECT_EQ(s.Tick(), S_OK);
        EXPECT_EQ(s.GetSize().cx, 0);
        EXPECT_EQ(s.Draw(nullptr, 0, 0, 0), E_OUTOFMEMORY);
    }
    // An empty strip of a huge claimed width makes no frames at all.
    std::vector<BYTE> empty = EbmWrite8GA(0xF7000000u, 0, {}, 0x59000000u, 2);
    CSprite s;
    EXPECT_EQ(LoadBytes(s, empty), E_INVALIDARG);
    EXPECT_EQ(s.GetFrameCount(), 0);
    EXPECT_EQ(s.LoadMemory(nullptr, 5, 0, 0), E_OUTOFMEMORY);
    // The test keeps no pointer to this block, so LoadMemory has to take it over even when it
    // refuses the size 0.
    EXPECT_EQ(s.LoadMemory(std::malloc(3), 0, 0, 0), E_OUTOFMEMORY);
    std::vector<BYTE> cut = Strip(3);
    // One byte short of the full pixel data is enough to refuse the strip.
    cut.pop_back();
    EXPECT_EQ(LoadBytes(s, cut), ERR_BAD_DATA);
}

TEST(Sprite, SharedByKeyAndFreedWithTheLastUser)
{
    // The cache is global, so the test first makes sure that no earlier one left the key behind.
    ASSERT_EQ(g_FrameSetCache.IndexOf(77), -1);
    CSprite a, b;
    ASSERT_EQ(LoadBytes(a, Strip(2), 77), S_OK);
    ASSERT_EQ(LoadBytes(b, Strip(3), 77), S_OK); // the cached set wins; the block is still freed
    EXPECT_EQ(a.m_pFrames, b.m_pFrames);
    EXPECT_EQ(a.m_pFrames->m_nRefs, 2);
    // Two frames, not three: the second load took the set cached under the key and ignored its own
    // bytes.
    EXPECT_EQ(b.GetFrameCount(), 2);
    EXPECT_EQ(g_FrameSetCache.Find(77), a.m_pFrames);

    // Sharing sprites animate on their own.
    a.SetAnimation(1, 0, 1, 0, 0);
    a.Tick();
    EXPECT_EQ(a.m_nCurFrame, 1);
    EXPECT_EQ(b.m_nCurFrame, 0);

    a.Release();
    EXPECT_EQ(b.m_pFrames->m_nRefs, 1);
    EXPECT_NE(g_FrameSetCache.Find(77), nullptr);
    b.Release();
    EXPECT_EQ(g_FrameSetCache.IndexOf(77), -1);
    EXPECT_EQ(b.GetFrameCount(), 0);

    CSprite c;
    ASSERT_EQ(LoadBytes(c, Strip(3), 77), S_OK);
    EXPECT_EQ(c.GetFrameCount(), 3); // loaded anew
    // Reset gives the reference back, which frees the cached set, and leaves the sprite on a valid
    // set without frames rather than on a null pointer.
    c.Reset();
    EXPECT_EQ(g_FrameSetCache.IndexOf(77), -1);
    ASSERT_NE(c.m_pFrames, nullptr);
    EXPECT_EQ(c.GetFrameCount(), 0);
}

TEST(Sprite, CopiesShareTheSetAndTheAnimationState)
{
    CSprite a;
    ASSERT_EQ(LoadBytes(a, Strip(3)), S_OK);
    a.SetAnimation(1, 0, 1, 1, 0);
    a.SetFrame(2);
    CSprite b(a);
    EXPECT_EQ(b.m_pFrames, a.m_pFrames);
    EXPECT_EQ(a.m_pFrames->m_nRefs, 2);
    EXPECT_EQ(b.m_nCurFrame, 2);
    EXPECT_EQ(b.m_bAnimStop, 1);

    CSprite c;
    ASSERT_EQ(LoadBytes(c, Strip(2)), S_OK);
    // The set c held before goes with this assignment, and the set of a gains a reference.
    c = a;
    EXPECT_EQ(c.m_pFrames, a.m_pFrames);
    EXPECT_EQ(a.m_pFrames->m_nRefs, 3);
    CSprite& same = c;
    // Going through a reference hides the self-assignment from compiler warnings. The count must
    // end where it was, neither raised nor lowered.
    c = same; // self-assignment keeps everything
    EXPECT_EQ(a.m_pFrames->m_nRefs, 3);
    EXPECT_EQ(c.m_nCurFrame, 2);
    c = b; // the same set again
    EXPECT_EQ(a.m_pFrames->m_nRefs, 3);

    // Releasing without restoring keeps the animation.
    c.Release(false);
    EXPECT_EQ(c.m_nCurFrame, 2);
    EXPECT_EQ(c.m_pFrames, nullptr);
    EXPECT_EQ(a.m_pFrames->m_nRefs, 2);
}

// Traced by pixel: -1 draws the current frame 1, green, at 0; frame 2, blue, goes to 1; frame 3
// does not exist and draws nothing; the masked and the stretched call put frame 0, red, at 2 and
// 3. That gives GBRR.
TEST(Sprite, DrawingChoosesTheFrame)
{
    CSprite s;
    ASSERT_EQ(LoadBytes(s, Strip(3)), S_OK);
    CKitSurface dst;
    Paint(dst, {"...."});
    s.SetFrame(1);
    EXPECT_EQ(s.Draw(&dst, -1, 0, 0), S_OK);
    EXPECT_EQ(s.Draw(&dst, 2, 1, 0), S_OK);
    EXPECT_EQ(s.Draw(&dst, 3, 2, 0), E_INVALIDARG);
    CKitSurface mask;
    Paint(mask, {"W"});
    EXPECT_EQ(s.DrawMasked(&dst, 0, 2, 0, nullptr, &mask, nullptr), S_OK);
    RECT wide{3, 0, 4, 1};
    EXPECT_EQ(s.DrawStretched(&dst, 0, &wide), S_OK);
    EXPECT_EQ(PictureOf(dst), (Picture{"GBRR"}));
    EXPECT_EQ(s.GetFrameSurface(9), s.GetFrameSurface(1)); // out of range: the current frame
}

TEST(FrameSetCache, SortedWithoutDuplicates)
{
    CFrameSetCache cache;
    CFrameSet a, b, c, d;
    cache.Add(&a, 50);
    cache.Add(&b, 10);
    cache.Add(&c, 90);
    cache.Add(&d, 30);
    // The key 10 stays with b, as Find shows below; adding never replaces an entry.
    cache.Add(&d, 10);      // present: ignored
    cache.Add(nullptr, 60); // no set: ignored
    cache.Add(&d, 0);       // no key: ignored
    ASSERT_EQ(cache.GetCount(), 4);
    const uintptr_t order[] = {10, 30, 50, 90};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cache.m_Entries[i].key, order[i]);
    EXPECT_EQ(cache.Find(10), &b);
    EXPECT_EQ(cache.IndexOf(90), 3);
    EXPECT_EQ(cache.IndexOf(40), -1);
    EXPECT_EQ(cache.IndexOf(0), -1);
    cache.Remove(30);
    // Removing a key that is not there changes nothing, so the count falls by one only, from 4 to
    // 3.
    cache.Remove(31);
    EXPECT_EQ(cache.GetCount(), 3);
    EXPECT_EQ(cache.Find(50), &a);
    EXPECT_EQ(cache.Find(30), nullptr);
    // Keys compare unsigned.
    cache.Add(&d, ~(uintptr_t)0);
    // The largest key sorts last, behind 10, 50 and 90. Compared as signed it would be -1 and come
    // first, at index 0.
    EXPECT_EQ(cache.IndexOf(~(uintptr_t)0), 3);
}

namespace
{
// Counts the reads made through CountingRead; a test sets it to 0 before the load it wants to
// measure.
int g_nReads = 0;
const SSysFileOps* g_pDefaultOps = nullptr;

// Counts the call and passes it on to the default operations, so loads behave as usual while being
// measured.
int64_t CountingRead(SYSFILE file, void* buffer, size_t count)
{
    ++g_nReads;
    return g_pDefaultOps->pfnRead(file, buffer, count);
}
} // namespace

TEST(Sprite, ArchiveLoadsShareByIdAndReadOnce)
{
    CTestDir temp;
    const auto& dir = temp.Path();
    std::u16string path = SysUtf8ToUtf16((dir / "gfx.arc").c_str());
    CArchiveWriter writer;
    std::vector<BYTE> strip = Strip(4);
    ASSERT_EQ(writer.AddEntry(4100, u"strip", u"EBM", strip.data(), strip.size()), S_OK);
    ASSERT_EQ(writer.WriteFile(path.c_str()), S_OK);
    CResourceArchive archive;
    ASSERT_TRUE(archive.Open(path.c_str()));

    // The table is static, so its address stays valid even if a failed ASSERT leaves the test
    // before the operations are set back. It starts as a full copy of the defaults, with only the
    // read replaced.
    static SSysFileOps counting;
    g_pDefaultOps = &SysDefaultFileOps();
    counting = *g_pDefaultOps;
    counting.pfnRead = CountingRead;
    SysSetFileOps(&counting);

    g_nReads = 0;
    CSprite a, b, c;
    ASSERT_EQ(a.LoadArchive(&archive, 4100), S_OK);
    EXPECT_GT(g_nReads, 0);
    EXPECT_EQ(a.GetFrameCount(), 4);
    g_nReads = 0;
    ASSERT_EQ(b.LoadArchive(nullptr, 4100), S_OK); // from the cache: no archive needed
    EXPECT_EQ(g_nReads, 0);
    EXPECT_EQ(a.m_pFrames, b.m_pFrames);
    EXPECT_EQ(a.m_pFrames->m_nRefs, 2);
    a.Release();
    b.Release();
    EXPECT_EQ(g_FrameSetCache.IndexOf(4100), -1);
    g_nReads = 0;
    ASSERT_EQ(c.LoadArchive(&archive, 4100), S_OK);
    EXPECT_GT(g_nReads, 0); // read again after the last user let go
    SysSetFileOps(nullptr);

    CSprite d;
    // With an archive the unknown id is the error; without one, an id that is not cached fails
    // because there is nothing to read from.
    EXPECT_EQ(d.LoadArchive(&archive, 4242), ERR_NO_RESOURCE);
    EXPECT_EQ(d.LoadArchive(nullptr, 4242), E_INVALIDARG);
    c.Release();
    archive.Close();
}

TEST(Sprite, DefaultSpritesShareOneEmptySetThatNothingChanges)
{
    CSprite a, b;
    EXPECT_EQ(a.m_pFrames, CSprite::EmptySet());
    EXPECT_EQ(b.m_pFrames, a.m_pFrames);
    EXPECT_EQ(a.GetFrameCount(), 0);
    EXPECT_EQ(a.AddFrame(2, 2, 0), E_OUTOFMEMORY); // no slot to fill
    CGameSurface target;
    // The target is a real surface, so the failed draw can only come from the missing frames.
    ASSERT_EQ(target.CreateSurface(0, 4, 4), S_OK);
    EXPECT_EQ(a.Draw(&target, -1, 0, 0), E_OUTOFMEMORY);

    // Copies, loads and releases leave the empty set as it was.
    CSprite copy(a);
    // The load must give b a set of its own; filling the shared empty one would make frames appear
    // in every default sprite.
    ASSERT_EQ(LoadBytes(b, Strip(2)), S_OK);
    EXPECT_NE(b.m_pFrames, CSprite::EmptySet());
    copy = b;
    copy.Reset();
    EXPECT_EQ(copy.m_pFrames, CSprite::EmptySet());
    const CFrameSet* empty = CSprite::EmptySet();
    EXPECT_EQ(empty->m_nSlots, 0);
    EXPECT_EQ(empty->m_nFrames, 0);
    EXPECT_EQ(empty->m_pSurfaces, nullptr);
    // The reference that copy held was given back by its Reset, which leaves the one of b.
    EXPECT_EQ(b.m_pFrames->m_nRefs, 1);
}

TEST(Sprite, MovesTakeTheSetAndLeaveTheSourceEmpty)
{
    CSprite a;
    ASSERT_EQ(LoadBytes(a, Strip(3)), S_OK);
    a.SetAnimation(1, 0, 1, 1, 0);
    a.SetFrame(2);
    CFrameSet* set = a.m_pFrames;

    CSprite b(std::move(a));
    EXPECT_EQ(b.m_pFrames, set);
    // A move hands the reference over, so the count stays at 1 where a copy would make it 2.
    EXPECT_EQ(set->m_nRefs, 1);
    EXPECT_EQ(b.m_nCurFrame, 2);
    EXPECT_EQ(b.m_bAnimStop, 1);
    EXPECT_EQ(a.m_pFrames, CSprite::EmptySet());
    EXPECT_EQ(a.GetFrameCount(), 0);
    EXPECT_EQ(a.m_nCurFrame, 0);

    CSprite c;
    ASSERT_EQ(LoadBytes(c, Strip(2), 91), S_OK);
    c = std::move(b); // the old set of c goes with its last user
    EXPECT_EQ(g_FrameSetCache.IndexOf(91), -1);
    EXPECT_EQ(c.m_pFrames, set);
    EXPECT_EQ(set->m_nRefs, 1);
    EXPECT_EQ(c.m_nCurFrame, 2);
    EXPECT_EQ(b.m_pFrames, CSprite::EmptySet());
    CSprite& same = c;
    c = std::move(same); // a move onto itself keeps everything
    EXPECT_EQ(c.m_pFrames, set);
    EXPECT_EQ(c.GetFrameCount(), 3);
}

// While keeping is on, the cache holds a reference of its own to each set it holds, so a set
// survives its last sprite and a later load under the same key finds it again.
TEST(FrameSetCache, KeptSetsOutliveTheirSpritesUntilKeepingEnds)
{
    g_FrameSetCache.SetKeeping(true);
    {
        CSprite a;
        ASSERT_EQ(LoadBytes(a, Strip(2), 92), S_OK);
        EXPECT_EQ(a.m_pFrames->m_nRefs, 2); // the sprite's and the cache's
    }
    CFrameSet* kept = g_FrameSetCache.Find(92);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_nRefs, 1);
    CSprite b;
    ASSERT_EQ(LoadBytes(b, Strip(3), 92), S_OK); // shared, not loaded anew
    EXPECT_EQ(b.m_pFrames, kept);
    EXPECT_EQ(b.GetFrameCount(), 2);

    // Ending it lets go of the cache's references: a set still shown stays until its sprite goes.
    g_FrameSetCache.SetKeeping(false);
    // The count is still 1, but the reference is now that of b: loading b had raised it to 2 and
    // the cache has dropped its own.
    EXPECT_EQ(kept->m_nRefs, 1);
    EXPECT_EQ(g_FrameSetCache.Find(92), kept);
    b.Release();
    EXPECT_EQ(g_FrameSetCache.IndexOf(92), -1);

    g_FrameSetCache.SetKeeping(true);
    {
        CSprite c;
        ASSERT_EQ(LoadBytes(c, Strip(2), 93), S_OK);
    }
    EXPECT_NE(g_FrameSetCache.Find(93), nullptr);
    g_FrameSetCache.SetKeeping(false);
    EXPECT_EQ(g_FrameSetCache.IndexOf(93), -1); // nobody held it: freed
}
