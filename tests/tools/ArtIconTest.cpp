/*
 * Checks the program icons drawn for the two builds, "vga" and "qvga", by their properties rather
 * than against stored pictures: size, clear corners, solid middle, richness of colour, and a
 * difference between the builds. Further tests take an icon through PNG and back, and make sure
 * that bad requests are refused with a message.
 */
#include "tools/lib/ArtIcon.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace
{
// Counts colours coarsely: each channel is divided by 16, so 200, 40, 40 becomes 12, 2, 2 and
// slight shading adds few new ones. Pixels that are not fully opaque are left out.
std::set<std::tuple<int, int, int>> OpaqueColours(const CArtImage& image)
{
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y).a == 255)
                colours.insert({image.At(x, y).r / 16, image.At(x, y).g / 16, image.At(x, y).b / 16});
    return colours;
}

// The sizes are compared first, so that reading b with a's coordinates stays inside it. Colours
// count even where a pixel is fully clear.
bool Same(const CArtImage& a, const CArtImage& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
        {
            ArtColor p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return false;
        }
    return true;
}
} // namespace

TEST(ArtIcon, EachBuildAndSizeIsARoundedSquareOfItsOwn)
{
    for (int size : {48, 64, 128, 256})
    {
        SCOPED_TRACE(size);
        CArtImage vga, qvga;
        std::string error;
        ASSERT_TRUE(ArtIcon("vga", size, &vga, &error)) << error;
        ASSERT_TRUE(ArtIcon("qvga", size, &qvga, &error)) << error;
        for (const CArtImage* icon : {&vga, &qvga})
        {
            EXPECT_EQ(icon->Width(), size);
            EXPECT_EQ(icon->Height(), size);
            // See-through in the rounded corners, solid in the middle and along the edges' middles.
            EXPECT_EQ(icon->At(0, 0).a, 0);
            EXPECT_EQ(icon->At(size - 1, size - 1).a, 0);
            EXPECT_EQ(icon->At(size / 2, size / 2).a, 255);
            // The probes move with the size: for 48 they lie 3 pixels from the edge, for 256 they
            // lie 16.
            EXPECT_EQ(icon->At(size / 2, size - size / 16).a, 255);
            EXPECT_EQ(icon->At(size / 16, size / 2).a, 255);
            // Bubbles, bough, sky and water: many colours.
            EXPECT_GT(OpaqueColours(*icon).size(), 30u);
        }
        EXPECT_FALSE(Same(vga, qvga));
    }
}

TEST(ArtIcon, PngKeepsThePictureAndTheSameBytes)
{
    CTestDir temp;
    CArtImage icon, again;
    std::string error;
    ASSERT_TRUE(ArtIcon("qvga", 64, &icon, &error)) << error;
    std::vector<unsigned char> png, png2;
    // Encoding twice has to give the same bytes, so the file may hold nothing that changes from
    // one call to the next.
    ASSERT_TRUE(icon.EncodePng(&png, &error)) << error;
    ASSERT_TRUE(icon.EncodePng(&png2, &error)) << error;
    EXPECT_EQ(png, png2);
    WriteTestFile(temp.Path("icon.png"), std::vector<BYTE>(png.begin(), png.end()));
    ASSERT_TRUE(again.LoadPng(temp.Path("icon.png").string(), &error)) << error;
    EXPECT_TRUE(Same(icon, again));
}

TEST(ArtIcon, RefusesUnknownBuildsAndSizes)
{
    struct Case
    {
        const char* build;
        int size;
    };
    // Each case has one reason to fail: the unknown names come with 48, a size accepted above, and
    // the bad sizes come with known names.
    const Case cases[] = {{"svga", 48}, {"", 48}, {"vga", 15}, {"vga", 1025}, {"qvga", 0}};
    for (const Case& c : cases)
    {
        CArtImage icon;
        // A new string for each case, so that a message from the case before cannot pass for this
        // one.
        std::string error;
        EXPECT_FALSE(ArtIcon(c.build, c.size, &icon, &error)) << c.build << " " << c.size;
        EXPECT_FALSE(error.empty());
    }
}
