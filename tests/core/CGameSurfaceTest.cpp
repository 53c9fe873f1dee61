/*
 * Checks how a CGameSurface takes its pixels, size and colour key from memory or from a file, and
 * which error each unusable input gives. The eBM images are built as byte vectors, then copied
 * into a malloc'ed block or written to a temporary directory, and the loaded surface is turned
 * back into rows of letters for comparing. Input that is not taken as eBM goes on to the kit's
 * loader, so some of the expected results are the kit's. The graphics root is a global, and the
 * test that changes it puts it back.
 */
#include "core/graphics/CGameSurface.h"
#include "platform/system/SysFile.h"
#include "platform/system/SysText.h"
#include "tests/support/KitPictures.h"
#include "tests/support/TestFiles.h"
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// A malloc'ed copy, as the resource manager hands blocks over.
void* Block(const std::vector<BYTE>& bytes)
{
    // malloc(0) may return null, which would test a null block instead of an empty one, so at
    // least one byte is asked for.
    void* p = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// The surface takes the block over and frees it even when the load fails, so nothing is freed
// here.
HRESULT Load(CGameSurface& s, const std::vector<BYTE>& bytes)
{
    return s.CreateFromMemory(0, Block(bytes), bytes.size());
}

// Overwrites four bytes with the low byte first, whatever the host's byte order: 0x0000FF00 at 28
// gives 00 FF 00 00. The vector must already reach at + 4.
void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t)i] = (BYTE)(v >> (8 * i));
}

// The 2 x 1 "565" image with the key 0x0000FF00, byte by byte.
std::vector<BYTE> TwoPixels565()
{
    std::vector<BYTE> b = {'e', 'B', 'M', 0, '5', '6', '5', 0};
    // The header is 48 bytes; those from 32 on stay 0, and the pixels start right behind it.
    b.resize(48, 0);
    Put32(b, 8, 2);                              // width
    Put32(b, 12, 1);                             // height
    Put32(b, 16, 4);                             // pixel bytes
    Put32(b, 20, 1);                             // frames
    Put32(b, 24, 2);                             // frame width
    Put32(b, 28, 0x0000FF00);                    // key
    // Two bytes a pixel, low byte first: 0xF800 has only the five red bits set, 0x001F only the
    // five blue ones. The whole block is 52 bytes.
    b.insert(b.end(), {0x00, 0xF8, 0x1F, 0x00}); // red, blue
    return b;
}

// The stream is a temporary, closed at the end of its statement, so the file is complete before
// its path is handed out.
std::u16string WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return SysUtf8ToUtf16(path.c_str());
}
} // namespace

TEST(GameSurface, StartsEmptyWithTheMagentaKey)
{
    CGameSurface s;
    EXPECT_FALSE(s.HasPixels());
    EXPECT_EQ(s.GetColorKey(), COLOR_KEY);
    EXPECT_EQ(s.GetColorKey565(), COLOR_KEY_565);
    EXPECT_EQ(KitColorTo565(COLOR_KEY_565_RGB), COLOR_KEY_565);
    EXPECT_EQ(KitColorTo565(COLOR_WHITE_565_RGB), 0xFFFF);
}

TEST(GameSurface, SetGraphicsRootRefusesNull)
{
    CKitRoot root;
    CKitRoot* before = g_pGraphicsRoot;
    EXPECT_EQ(SetGraphicsRoot(nullptr), ERR_FAILED);
    EXPECT_EQ(g_pGraphicsRoot, before);
    EXPECT_EQ(SetGraphicsRoot(&root), S_OK);
    EXPECT_EQ(g_pGraphicsRoot, &root);
    CGameSurface s;
    EXPECT_EQ(s.GetRoot(), &root);
    // The root is a local of this test; left in the global, its address would dangle for the tests
    // that follow.
    g_pGraphicsRoot = before;
}

// Each bad block differs from a good one in as little as possible, so that the named defect
// decides the result. A refused block must leave the default key, although its header may hold
// 0x0000FF00.
TEST(GameSurface, EbmFromMemoryTable)
{
    std::vector<BYTE> good = TwoPixels565();
    std::vector<BYTE> badMagic = good;
    badMagic[2] = 'X';
    std::vector<BYTE> badFormat = good;
    badFormat[4] = '4';
    std::vector<BYTE> noTerminator = good;
    noTerminator[3] = ' ';
    // Ends inside the key field, which takes bytes 28 to 31.
    std::vector<BYTE> shortHeader(good.begin(), good.begin() + 30);
    std::vector<BYTE> shortPixels(good.begin(), good.end() - 1);
    std::vector<BYTE> lyingBytes = good;
    Put32(lyingBytes, 16, 1000); // more pixel bytes than the block holds
    std::vector<BYTE> tooManyBytes = good;
    // The block really holds the 8 bytes claimed below, so only the surface's own size, 2 x 1 x 2
    // = 4 bytes, can refuse them.
    tooManyBytes.insert(tooManyBytes.end(), {1, 2, 3, 4});
    Put32(tooManyBytes, 16, 8); // more than the surface holds
    std::vector<BYTE> overflow = good;
    // 0x10000 x 0x10000 is 2^32, which is 0 in 32 bits and would pass for an empty image.
    Put32(overflow, 8, 0x10000);
    Put32(overflow, 12, 0x10000);
    std::vector<BYTE> negative = good;
    // Times two bytes a pixel this is 0x100000002, which 32 bits cut down to 2.
    Put32(negative, 8, 0x80000001u);
    std::vector<BYTE> zeroWidth = good;
    Put32(zeroWidth, 8, 0);
    // With no pixel bytes claimed either, the length has nothing to object to and the width itself
    // is refused, with an error of its own.
    Put32(zeroWidth, 16, 0);
    std::vector<BYTE> fewerBytes = good;
    Put32(fewerBytes, 16, 2); // only the first pixel given: the rest stays 0
    std::vector<BYTE> noFrames = good;
    Put32(noFrames, 20, 0);
    // One byte a pixel: 0, 128 and 255 come out as the letters '.', 'o' and 'W'.
    std::vector<BYTE> grey = EbmWrite8GA(3, 1, {0, 128, 255}, 1, 3, 0x000000FF);
    std::vector<BYTE> greyShort(grey.begin(), grey.end() - 1);

    const struct
    {
        const char* name;
        const std::vector<BYTE>* bytes;
        HRESULT hr;
        Picture pixels;
        COLORREF key;
    } cases[] = {
        {"565", &good, S_OK, {"RB"}, 0x0000FF00},
        {"frame count 0", &noFrames, S_OK, {"RB"}, 0x0000FF00},
        {"fewer pixel bytes", &fewerBytes, S_OK, {"R."}, 0x0000FF00},
        {"8GA", &grey, S_OK, {".oW"}, 0x000000FF},
        {"bad magic goes to the kit", &badMagic, ERR_BAD_DATA, {}, COLOR_KEY},
        {"unknown format goes to the kit", &badFormat, ERR_BAD_DATA, {}, COLOR_KEY},
        {"magic without its zero", &noTerminator, ERR_BAD_DATA, {}, COLOR_KEY},
        {"block shorter than the header", &shortHeader, ERR_BAD_DATA, {}, COLOR_KEY},
        {"block shorter than the pixels", &shortPixels, ERR_BAD_DATA, {}, COLOR_KEY},
        {"pixel bytes past the block", &lyingBytes, ERR_BAD_DATA, {}, COLOR_KEY},
        {"pixel bytes past the surface", &tooManyBytes, ERR_BAD_DATA, {}, COLOR_KEY},
        {"width x height overflows", &overflow, ERR_BAD_DATA, {}, COLOR_KEY},
        {"width beyond 31 bits", &negative, ERR_BAD_DATA, {}, COLOR_KEY},
        {"width 0", &zeroWidth, E_INVALIDARG, {}, COLOR_KEY},
        {"8GA short", &greyShort, ERR_BAD_DATA, {}, COLOR_KEY},
    };
    for (const auto& c : cases)
    {
        // A new surface for each case, or the pixels and key of the case before could hide a
        // failure.
        CGameSurface s;
        EXPECT_EQ(Load(s, *c.bytes), c.hr) << c.name;
        EXPECT_EQ(s.GetColorKey(), c.key) << c.name;
        if (c.hr == S_OK)
            EXPECT_EQ(PictureOf(s), c.pixels) << c.name;
        else
            EXPECT_FALSE(s.HasPixels()) << c.name;
    }
}

TEST(GameSurface, MemoryArgumentsAndKitImages)
{
    CGameSurface s;
    EXPECT_EQ(s.CreateFromMemory(0, nullptr, 10), E_INVALIDARG);
    EXPECT_EQ(s.CreateFromMemory(0, std::malloc(4), 0), E_INVALIDARG); // the block is still freed

    // At 5:6:5 the parts lose their low 3, 2 and 3 bits, so 1, 2 and 3 all become 0 and the key
    // reads back as black.
    s.SetColorKey(RGB(1, 2, 3));
    ASSERT_EQ(Load(s, TwoPixelPng()), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"RB"}));
    EXPECT_EQ(s.GetColorKey(), RGB(0, 0, 0)); // what was set before stays (at 5:6:5 precision)

    CGameSurface png;
    ASSERT_EQ(Load(png, TwoPixelPng()), S_OK);
    EXPECT_EQ(png.GetColorKey(), COLOR_KEY);

    // A later load replaces the pixels and the size.
    ASSERT_EQ(Load(png, EbmWrite8GA(1, 2, {255, 0})), S_OK);
    // The surface was 2 x 1 and is now 1 x 2, so the picture has two rows of one letter.
    EXPECT_EQ(PictureOf(png), (Picture{"W", "."}));
}

TEST(GameSurface, EbmFromFile)
{
    CTestDir temp;
    const auto& dir = temp.Path();
    CGameSurface s;
    ASSERT_EQ(s.CreateFromFile(0, WriteFile(dir / "good.ebm", TwoPixels565()).c_str()), S_OK);
    EXPECT_EQ(PictureOf(s), (Picture{"RB"}));
    EXPECT_EQ(s.GetColorKey(), 0x0000FF00u);

    CGameSurface g;
    ASSERT_EQ(g.CreateFromFile(0, WriteFile(dir / "grey.ebm", EbmWrite8GA(2, 2, {0, 255, 128, 0})).c_str()),
              S_OK);
    EXPECT_EQ(PictureOf(g), (Picture{".W", "o."}));

    // Cut pixel data is an error, not a reason to try the kit.
    std::vector<BYTE> cut = TwoPixels565();
    cut.pop_back();
    // Both cut files go to this one surface, which must still be without pixels after the second.
    CGameSurface c;
    EXPECT_EQ(c.CreateFromFile(0, WriteFile(dir / "cut.ebm", cut).c_str()), ERR_BAD_DATA);
    std::vector<BYTE> greyCut = EbmWrite8GA(2, 2, {0, 255, 128});
    EXPECT_EQ(c.CreateFromFile(0, WriteFile(dir / "greycut.ebm", greyCut).c_str()), ERR_BAD_DATA);
    EXPECT_FALSE(c.HasPixels());

    // Under 48 bytes the kit's loader decides: a small BMP loads, a cut eBM header does not.
    CGameSurface b;
    ASSERT_EQ(b.CreateFromFile(0, WriteFile(dir / "small.bmp", OnePixelBmp()).c_str()), S_OK);
    EXPECT_EQ(PictureOf(b), (Picture{"G"}));
    EXPECT_EQ(b.GetColorKey(), COLOR_KEY);
    // The magic and format are intact here; only the length, 40 bytes, sends the file to the kit.
    std::vector<BYTE> header(cut.begin(), cut.begin() + 40);
    EXPECT_EQ(b.CreateFromFile(0, WriteFile(dir / "header.ebm", header).c_str()), ERR_BAD_DATA);

    // Nothing was written under this name: a file that cannot be opened has a different error from
    // a null path.
    EXPECT_EQ(b.CreateFromFile(0, (SysUtf8ToUtf16((dir / "missing.ebm").c_str())).c_str()), ERR_CANNOT_OPEN);
    EXPECT_EQ(b.CreateFromFile(0, nullptr), E_INVALIDARG);
}

TEST(GameSurface, NoModuleResourcesOnLinux)
{
    CGameSurface s;
    // Its address serves as a non-null module, so that the first call passes the argument checks
    // and fails at the lookup.
    int module = 0;
    EXPECT_EQ(s.CreateFromResource(0, &module, 101, u"EBM"), ERR_CANNOT_OPEN);
    EXPECT_EQ(s.CreateFromResource(0, nullptr, 101, u"EBM"), E_INVALIDARG);
    EXPECT_EQ(s.CreateFromResource(0, &module, 0, u"EBM"), E_INVALIDARG);
    EXPECT_EQ(s.CreateFromResource(0, &module, 101, nullptr), E_INVALIDARG);
}
