/*
 * Pins the byte layout that the EBM image writers produce: a 48-byte little-endian header, then
 * the pixels.
 */
#include "tools/lib/EbmWriter.h"

#include <gtest/gtest.h>

TEST(EbmWriter, HeaderAndPixelsLittleEndian)
{
    // A frame width passed as 0 is stored as the full image width, here 2 at offset 24, and the
    // colour 0x0000FF00 lands at offset 28 as 00 FF 00 00.
    std::vector<BYTE> b = EbmWrite565(2, 1, {0xF800, 0x001F}, 0, 0, 0x0000FF00);
    const std::vector<BYTE> want = {'e', 'B', 'M', 0,    '5', '6', '5', 0, 2, 0,    0,    0,    1,
                                    0,   0,   0,   4,    0,   0,   0,   0, 0, 0,    0,    2,    0,
                                    0,   0,   0,   0xFF, 0,   0,   0,   0, 0, 0,    0,    0,    0,
                                    0,   0,   0,   0,    0,   0,   0,   0, 0, 0x00, 0xF8, 0x1F, 0x00};
    EXPECT_EQ(b, want);
    std::vector<BYTE> g = EbmWrite8GA(3, 1, {0, 128, 255}, 3, 1);
    // 48 header bytes plus 3 pixels of one byte each.
    ASSERT_EQ(g.size(), 51u);
    EXPECT_EQ(std::string((const char*)g.data() + 4, 3), "8GA");
    EXPECT_EQ(g[16], 3);    // pixel bytes
    EXPECT_EQ(g[20], 3);    // frames
    EXPECT_EQ(g[24], 1);    // frame width
    EXPECT_EQ(g[28], 0xFF); // magenta by default
    EXPECT_EQ(g[30], 0xFF);
    EXPECT_EQ(g[50], 255);
}
