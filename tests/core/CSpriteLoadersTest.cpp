#include "core/graphics/CFrameSetCache.h"
#include "core/graphics/CSprite.h"
#include "tests/support/KitPictures.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
void* Block(const std::vector<BYTE>& bytes)
{
    void* p = std::malloc(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// A strip of three frames of 2 x 1 pixels: red, green, blue (each frame one colour), keyed green.
std::vector<BYTE> ThreeFrames()
{
    return EbmWrite565(6, 1, {0xF800, 0xF800, 0x07E0, 0x07E0, 0x001F, 0x001F}, 3, 2, 0x0000FF00);
}

// The colour of each frame's first pixel.
std::vector<WORD> FrameColors(const CSprite& s)
{
    std::vector<WORD> out;
    for (int32_t i = 0; i < s.GetFrameCount(); ++i)
        out.push_back(PixelAt(*s.GetFrameSurface(i), 0, 0));
    return out;
}
} // namespace

TEST(SpriteLoaders, FileLoadsAsMemoryDoes)
{
    CTestDir dir;
    std::vector<BYTE> cut = ThreeFrames();
    cut.resize(cut.size() - 1);
    WriteTestFile(dir.Path("strip.ebm"), ThreeFrames());
    WriteTestFile(dir.Path("one.png"), TwoPixelPng());
    WriteTestFile(dir.Path("cut.ebm"), cut);
    WriteTestFile(dir.Path("junk.bin"), std::string("not a picture"));
    const struct
    {
        const char* file;
        HRESULT hr;
        std::vector<WORD> colors;
        COLORREF key;
    } cases[] = {
        {"strip.ebm", S_OK, {0xF800, 0x07E0, 0x001F}, 0x0000FF00},
        {"one.png", S_OK, {0xF800}, COLOR_KEY},
        {"cut.ebm", ERR_BAD_DATA, {}, 0},
        {"junk.bin", ERR_BAD_DATA, {}, 0},
        {"missing.ebm", E_OUTOFMEMORY, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CSprite s;
        s.SetAnimation(1, 0, 1, 0, 0);
        EXPECT_EQ(s.LoadFile(dir.WidePath(c.file).c_str(), 0, 0), c.hr);
        EXPECT_EQ(FrameColors(s), c.colors);
        if (!c.colors.empty())
        {
            EXPECT_EQ(s.GetFrameSurface(0)->GetColorKey(), c.key);
        }
        EXPECT_EQ(s.m_bAnimAuto, 0) << "a load starts the animation over";
    }
    CSprite none;
    EXPECT_EQ(none.LoadFile(nullptr, 0, 0), E_OUTOFMEMORY);
    EXPECT_EQ(none.GetFrameCount(), 0);

    // Extra slots stay empty behind the frames.
    CSprite extra;
    ASSERT_EQ(extra.LoadFile(dir.WidePath("strip.ebm").c_str(), 2, 0), S_OK);
    EXPECT_EQ(extra.m_pFrames->m_nSlots, 5);
    EXPECT_EQ(extra.GetFrameCount(), 3);
}

TEST(SpriteLoaders, KeyedLoadsShareAndShareFindsTheCachedSet)
{
    CTestDir dir;
    WriteTestFile(dir.Path("strip.ebm"), ThreeFrames());
    const uintptr_t KEY = 0x5150;
    {
        CSprite a, b, c;
        EXPECT_EQ(c.Share(KEY), E_OUTOFMEMORY) << "nothing cached yet";
        ASSERT_EQ(a.LoadFile(dir.WidePath("strip.ebm").c_str(), 0, KEY), S_OK);
        std::filesystem::remove(dir.Path("strip.ebm"));
        // Once cached, the key is enough: the file is not read again.
        ASSERT_EQ(b.LoadFile(dir.WidePath("strip.ebm").c_str(), 0, KEY), S_OK);
        EXPECT_EQ(b.m_pFrames, a.m_pFrames);
        ASSERT_EQ(c.Share(KEY), S_OK);
        EXPECT_EQ(c.m_pFrames, a.m_pFrames);
        EXPECT_EQ(a.m_pFrames->m_nRefs, 3);
        CSprite d;
        EXPECT_EQ(d.LoadResource(nullptr, 0, nullptr, 0, KEY), S_OK) << "a cached key needs no resource";
        EXPECT_EQ(d.m_pFrames, a.m_pFrames);
    }
    EXPECT_EQ(g_FrameSetCache.Find(KEY), nullptr);
    CSprite late;
    EXPECT_EQ(late.Share(KEY), E_OUTOFMEMORY);
}

TEST(SpriteLoaders, ModuleResourcesAreNeverFound)
{
    CSprite s;
    int module = 0;
    EXPECT_EQ(s.LoadResource(nullptr, 5, u"EBM", 0, 0), E_INVALIDARG);
    EXPECT_EQ(s.LoadResource(&module, 5, u"EBM", 0, 0), ERR_CANNOT_OPEN);
    EXPECT_EQ(s.GetFrameCount(), 0);
    EXPECT_EQ(s.Draw(nullptr, -1, 0, 0), E_OUTOFMEMORY);
}

TEST(SpriteLoaders, FrameAddersFillTheNextOrAGivenSlot)
{
    CTestDir dir;
    WriteTestFile(dir.Path("one.png"), TwoPixelPng());
    CSprite s;
    ASSERT_EQ(s.Create(3), S_OK);
    EXPECT_EQ(s.GetFrameCount(), 0);

    ASSERT_EQ(s.AddFrame(4, 2, 0x00123456), S_OK);
    ASSERT_EQ(s.AddFrame(dir.WidePath("one.png").c_str(), 0x0000FF00), S_OK);
    std::vector<BYTE> strip = ThreeFrames();
    ASSERT_EQ(s.AddFrame(Block(strip), strip.size(), 0x000000FF), S_OK);
    ASSERT_EQ(s.GetFrameCount(), 3);
    EXPECT_EQ(s.GetSize(0).cx, 4);
    EXPECT_EQ(s.GetSize(0).cy, 2);
    EXPECT_EQ(s.GetSize(1).cx, 2);
    EXPECT_EQ(s.GetSize(2).cx, 6) << "a block is one frame, the whole strip";
    EXPECT_EQ(FrameColors(s), (std::vector<WORD>{0x0000, 0xF800, 0xF800}));
    // The given key wins over the image's own.
    EXPECT_EQ(s.GetFrameSurface(1)->GetColorKey(), Kit565ToColor(KitColorTo565(0x0000FF00)));
    EXPECT_EQ(s.GetFrameSurface(2)->GetColorKey(), Kit565ToColor(KitColorTo565(0x000000FF)));

    // No free slot: the block is freed all the same (the sanitizer build sees a leak otherwise).
    EXPECT_EQ(s.AddFrame(Block(strip), strip.size(), 0), E_OUTOFMEMORY);
    EXPECT_EQ(s.AddFrame(1, 1, 0), E_OUTOFMEMORY);
    EXPECT_EQ(s.AddFrame(1, 1, 0, 3), E_OUTOFMEMORY);
    // A given slot is replaced; a failed load leaves the frames as they were.
    ASSERT_EQ(s.AddFrame(7, 5, 0, 1), S_OK);
    EXPECT_EQ(s.GetSize(1).cx, 7);
    EXPECT_EQ(s.AddFrame(dir.WidePath("missing.png").c_str(), 0, 1), ERR_CANNOT_OPEN);
    EXPECT_EQ(s.GetFrameCount(), 3);
    EXPECT_EQ(s.AddFrame(&s, 1, u"EBM", 0), E_OUTOFMEMORY) << "no slot free";

    // The added frames animate like loaded ones.
    s.SetAnimation(1, 0, 1, 0, 0);
    s.Tick();
    s.Tick();
    EXPECT_EQ(s.m_nCurFrame, 2);

    // A slot past the frames leaves the ones between empty; the frame count reaches it.
    CSprite gap;
    ASSERT_EQ(gap.Create(4), S_OK);
    ASSERT_EQ(gap.AddFrame(3, 3, 0, 2), S_OK);
    EXPECT_EQ(gap.GetFrameCount(), 3);
    EXPECT_EQ(gap.GetSize(0).cx, 0);
    ASSERT_EQ(gap.AddFrame(2, 2, 0), S_OK) << "the next free slot is the one after the frames";
    EXPECT_EQ(gap.GetFrameCount(), 4);

    // Without a frame set nothing can be added.
    CSprite released;
    released.Release();
    EXPECT_EQ(released.AddFrame(1, 1, 0), E_OUTOFMEMORY);
}
